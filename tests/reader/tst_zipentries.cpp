// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentkind.h"
#include "ooxmlpackage.h"
#include "source.h"
#include "unpackbudget.h"
#include "zipentries.h"

#include <QFile>
#include <QTest>

using ReaderProtocol::DocumentKind;
using ReaderProtocol::DocumentState;

// This declaration lets DocumentKind be used as a column type in the QTest data tables.
Q_DECLARE_METATYPE(ReaderProtocol::DocumentKind)

namespace {

// Returns the bytes of a document in tests/data/readers (make.sh there says how each was written).
std::string shipped(const char* name)
{
    // DLG_READERDATA supplies the path of the test data folder. A file that cannot be opened stops
    // the run instead of giving empty bytes.
    QFile file(QStringLiteral(DLG_READERDATA "/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", name);
    return file.readAll().toStdString();
}

QByteArray joined(const std::vector<std::string>& names)
{
    // Each name is followed by ';', so the order of the names shows in the result and an empty
    // list gives an empty array.
    QByteArray all;
    for (const std::string& name : names)
        all += QByteArray::fromStdString(name) + ';';
    return all;
}

QByteArray relationshipsOf(OoxmlPackage& package, const std::string& part)
{
    QByteArray all;
    for (const OoxmlPackage::Relationship& relationship : package.relationships(part))
        all += QByteArray::fromStdString(relationship.id + ' ' + relationship.type + ' ' + relationship.part) + ';';
    return all;
}

} // namespace

class TestZipEntries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the bytes of a file, the name it is opened under, and the kind detectKind is
    // expected to return.
    void aZipIsToldByItsOwnEntries_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<std::string>("name");
        QTest::addColumn<DocumentKind>("kind");

        const std::string letter = shipped("letter.docx");
        const std::string book = shipped("book.xlsx");
        QTest::newRow("Word") << letter << std::string("letter.docx") << DocumentKind::WordDocument;
        QTest::newRow("Excel") << book << std::string("book.xlsx") << DocumentKind::Workbook;
        QTest::newRow("PowerPoint") << shipped("deck.pptx") << std::string("deck.pptx") << DocumentKind::Presentation;
        QTest::newRow("OpenDocument text")
            << shipped("memo.odt") << std::string("memo.odt") << DocumentKind::OpenDocumentText;
        // The entries decide the kind, not the name: Word bytes named .zip are still read as Word.
        QTest::newRow("Word, whatever its name") << letter << std::string("letter.zip") << DocumentKind::WordDocument;
        QTest::newRow("a book by its mimetype entry")
            << shipped("mimetype.zip") << std::string("a.zip") << DocumentKind::Epub;
        // Entries that can be read override the name, so a plain zip named .docx is still just a
        // Zip.
        QTest::newRow("a plain zip named as a Word document")
            << shipped("plain.zip") << std::string("a.docx") << DocumentKind::Zip;
        // The content types entry on its own is not enough to make an office document.
        QTest::newRow("the content types of an office document without its folders")
            << shipped("typesonly.zip") << std::string("a.docx") << DocumentKind::Zip;
        // A zip cut short has lost the list of its entries at its end.
        QTest::newRow("Word cut short, by its name")
            << letter.substr(0, letter.size() / 2) << std::string("letter.docx") << DocumentKind::WordDocument;
        // Cutting 30 bytes off the end loses the entry list, so the kind falls back to the name;
        // the .xlsm name still gives Workbook.
        QTest::newRow("Excel cut short, by its name")
            << book.substr(0, book.size() - 30) << std::string("book.xlsm") << DocumentKind::Workbook;
        // With no readable entry list and a name that says zip, the result is plain Zip.
        QTest::newRow("Word cut short, named as a zip")
            << letter.substr(0, letter.size() / 2) << std::string("letter.zip") << DocumentKind::Zip;
    }
    void aZipIsToldByItsOwnEntries()
    {
        QFETCH(std::string, bytes);
        QFETCH(std::string, name);
        QFETCH(DocumentKind, kind);
        Source source = Source::ofBytes(bytes, name);
        QCOMPARE(detectKind(source), kind);
    }

    void entriesAreListedInTheirOrderAndReadByName()
    {
        Source source = Source::ofBytes(shipped("plain.zip"), "plain.zip");
        ZipEntries entries(source);
        QVERIFY(entries.isReadable());
        // Names come in the order they are stored in the zip, not sorted, so notes/b.txt comes
        // before a.txt.
        QCOMPARE(joined(entries.names()), QByteArray("notes/b.txt;a.txt;"));
        QVERIFY(entries.contains("a.txt"));
        // contains matches whole entry names only, so a folder part of a name such as "notes" does
        // not match.
        QVERIFY(!entries.contains("notes"));
        QCOMPARE(entries.read("a.txt"), std::optional<std::string>("Fax 415 555 0123\n"));
        QCOMPARE(entries.read("notes/b.txt"), std::optional<std::string>("Call 212 555 0147\n"));
        QCOMPARE(entries.read("missing.txt"), std::nullopt);
        // An entry that is not there leaves the zip readable.
        QCOMPARE(entries.problem(), ZipEntries::Problem::None);
    }

    // Each row gives the bytes, an entry to read, a budget in MiB, the expected ZipEntries problem
    // and DocumentState, and the limit expected as both refusedLimit and the failure's error.
    void aZipThatCannotBeReadSaysWhy_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<std::string>("entry");
        QTest::addColumn<int>("budget"); // in MiB; 0 for the zip's own
        QTest::addColumn<ZipEntries::Problem>("problem");
        QTest::addColumn<DocumentState>("state");
        QTest::addColumn<int>("limit");

        const std::string plain = shipped("plain.zip");
        // Ten bytes cut off the end leave the zip Damaged.
        QTest::newRow("cut short") << plain.substr(0, plain.size() - 10) << std::string("a.txt") << 0
                                   << ZipEntries::Problem::Damaged << DocumentState::Damaged << 0;
        QTest::newRow("no zip at all") << std::string("PK\x03\x04 and nothing else") << std::string("a.txt") << 0
                                       << ZipEntries::Problem::Damaged << DocumentState::Damaged << 0;
        // A password-protected entry is reported as Encrypted, which the package turns into the
        // Locked state.
        QTest::newRow("locked with a password") << shipped("locked.zip") << std::string("secret.txt") << 0
                                                << ZipEntries::Problem::Encrypted << DocumentState::Locked << 0;
        // Two MiB of blanks, declared before a byte is inflated.
        QTest::newRow("more than the budget left")
            << shipped("blanks.zip") << std::string("blanks.txt") << 1 << ZipEntries::Problem::TooLarge
            << DocumentState::UnpackRefused << 1;
    }
    void aZipThatCannotBeReadSaysWhy()
    {
        QFETCH(std::string, bytes);
        QFETCH(std::string, entry);
        QFETCH(int, budget);
        QFETCH(ZipEntries::Problem, problem);
        QFETCH(DocumentState, state);
        QFETCH(int, limit);
        Source zip = Source::ofBytes(bytes, "a.docx");
        // The budget is built from an exact byte count, unlike the constructor, which derives it
        // from a packed size. The value is widened to 64 bits before the shift of 20 turns MiB
        // into bytes.
        UnpackBudget small = UnpackBudget::ofBytes(static_cast<std::uint64_t>(budget) << 20);
        // As a container hands over a member, drawing on the budget of the archive it came from.
        Source source = budget ? Source::ofMember(zip, "a.docx", bytes, &small) : std::move(zip);

        ZipEntries entries(source);
        QCOMPARE(entries.read(entry), std::nullopt);
        QCOMPARE(entries.problem(), problem);
        if (problem == ZipEntries::Problem::TooLarge) {
            QCOMPARE(entries.refusedLimit(), limit);
            // This confirms that the refusal was charged to the budget handed to the member.
            QVERIFY(small.exceeded());
        }

        // The package reads the same source, and its failure must carry the matching state and
        // limit. The error is 0 for every row except TooLarge.
        OoxmlPackage package(source);
        QCOMPARE(package.read(entry), std::nullopt);
        const ReadOutcome failure = package.failure();
        QCOMPARE(failure.state, state);
        QCOMPARE(failure.error, limit);
    }

    void whatIsUnpackedIsTakenFromTheBudget()
    {
        const std::string bytes = shipped("blanks.zip");
        Source zip = Source::ofBytes(bytes, "blanks.zip");
        // 3 MiB is enough for one read of the 2 MiB entry but not for two.
        UnpackBudget budget = UnpackBudget::ofBytes(3 << 20);
        Source member = Source::ofMember(zip, "blanks.zip", bytes, &budget);
        ZipEntries entries(member);
        const std::optional<std::string> blanks = entries.read("blanks.txt");
        QVERIFY(blanks);
        // std::size_t(2) << 20 is 2 MiB, the entry's full unpacked size, and every byte of it is a
        // space.
        QCOMPARE(blanks->size(), std::size_t(2) << 20);
        QVERIFY(blanks->find_first_not_of(' ') == std::string::npos);
        QCOMPARE(budget.remaining(), std::uint64_t(1) << 20);
        // Read again, it is paid for again: the budget bounds the work, not the bytes kept.
        QCOMPARE(entries.read("blanks.txt"), std::nullopt);
        QCOMPARE(entries.problem(), ZipEntries::Problem::TooLarge);
    }

    // Each row gives the part a target is read from, the target itself, and the part name expected
    // after resolving it.
    void partNamesResolveAgainstTheirPart_data()
    {
        QTest::addColumn<std::string>("from");
        QTest::addColumn<std::string>("target");
        QTest::addColumn<std::string>("part");

        QTest::newRow("beside the part") << std::string("word/document.xml") << std::string("footnotes.xml")
                                         << std::string("word/footnotes.xml");
        QTest::newRow("in a folder below") << std::string("xl/workbook.xml") << std::string("worksheets/sheet1.xml")
                                           << std::string("xl/worksheets/sheet1.xml");
        QTest::newRow("up a folder") << std::string("ppt/slides/slide1.xml")
                                     << std::string("../notesSlides/notesSlide1.xml")
                                     << std::string("ppt/notesSlides/notesSlide1.xml");
        QTest::newRow("from the package's root")
            << std::string("xl/workbook.xml") << std::string("/xl/worksheets/sheet2.xml")
            << std::string("xl/worksheets/sheet2.xml");
        // An empty source part stands for the package root.
        QTest::newRow("of the package itself")
            << std::string() << std::string("word/document.xml") << std::string("word/document.xml");
        // The folder of a/b/c.xml is a/b. There "." is dropped, the empty segment from "//" is
        // dropped, and "d" is cancelled by "..", leaving a/b/e.xml.
        QTest::newRow("dots and doubled slashes")
            << std::string("a/b/c.xml") << std::string("./d//../e.xml") << std::string("a/b/e.xml");
        // Any ".." beyond the root is dropped, so from folder a, ../../../etc/passwd resolves to
        // etc/passwd.
        QTest::newRow("never above the root")
            << std::string("a/c.xml") << std::string("../../../etc/passwd") << std::string("etc/passwd");
    }
    void partNamesResolveAgainstTheirPart()
    {
        QFETCH(std::string, from);
        QFETCH(std::string, target);
        QFETCH(std::string, part);
        QCOMPARE(resolvePartName(from, target), part);
    }

    // Each row gives a document, the part whose relationships are listed (empty for the package's
    // own), the expected list, and the expected main part.
    void relationshipsLeadToParts_data()
    {
        QTest::addColumn<std::string>("document");
        QTest::addColumn<std::string>("part");
        QTest::addColumn<std::string>("relationships");
        QTest::addColumn<std::string>("main");

        // Relationship types are compared in their short form, and the main part is the target of
        // the officeDocument relationship.
        QTest::newRow("Excel's package, its main part first")
            << std::string("book.xlsx") << std::string()
            << std::string("rId1 officeDocument xl/workbook.xml;rId2 core-properties docProps/core.xml;"
                           "rId3 extended-properties docProps/app.xml;")
            << std::string("xl/workbook.xml");
        QTest::newRow("Excel's sheets, named from the root")
            << std::string("book.xlsx") << std::string("xl/workbook.xml")
            << std::string("rId1 worksheet xl/worksheets/sheet1.xml;rId2 worksheet xl/worksheets/sheet2.xml;"
                           "rId3 styles xl/styles.xml;rId4 theme xl/theme/theme1.xml;")
            << std::string("xl/workbook.xml");
        // As the row's name says, a relationship pointing outside the package is expected to be
        // absent from the list.
        QTest::newRow("Word's parts, a link out of the document left out")
            << std::string("letter.docx") << std::string("word/document.xml")
            << std::string("rId1 numbering word/numbering.xml;rId2 styles word/styles.xml;"
                           "rId3 settings word/settings.xml;rId4 webSettings word/webSettings.xml;"
                           "rId5 fontTable word/fontTable.xml;rId6 theme word/theme/theme1.xml;"
                           "rId7 footnotes word/footnotes.xml;rId8 comments word/comments.xml;")
            << std::string("word/document.xml");
        // The target ../notesSlides/notesSlide1.xml, read from ppt/slides, resolves to
        // ppt/notesSlides/notesSlide1.xml.
        QTest::newRow("a slide's notes, up a folder")
            << std::string("deck.pptx") << std::string("ppt/slides/slide1.xml")
            << std::string("rId1 slideLayout ppt/slideLayouts/slideLayout2.xml;"
                           "rId2 notesSlide ppt/notesSlides/notesSlide1.xml;")
            << std::string("ppt/presentation.xml");
        // A part with no relationships gives an empty list, while the main part is still found.
        QTest::newRow("a part without relationships") << std::string("letter.docx") << std::string("word/styles.xml")
                                                      << std::string() << std::string("word/document.xml");
        // A zip without office relationships gives no relationships and an empty main part.
        QTest::newRow("a zip that is no office document")
            << std::string("plain.zip") << std::string() << std::string() << std::string();
    }
    void relationshipsLeadToParts()
    {
        QFETCH(std::string, document);
        QFETCH(std::string, part);
        QFETCH(std::string, relationships);
        QFETCH(std::string, main);
        Source source = Source::ofBytes(shipped(document.c_str()), document);
        OoxmlPackage package(source);
        QCOMPARE(relationshipsOf(package, part), QByteArray::fromStdString(relationships));
        QCOMPARE(package.mainPart(), main);
    }
};

QTEST_GUILESS_MAIN(TestZipEntries)
#include "tst_zipentries.moc"
