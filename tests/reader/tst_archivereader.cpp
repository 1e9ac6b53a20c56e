// SPDX-License-Identifier: GPL-3.0-or-later
#include "archivereader.h"
#include "containerfixtures.h"
#include "memberlog.h"
#include "source.h"
#include "unpackbudget.h"
#include "zipentries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Lets the outcome be a QTest data column.
Q_DECLARE_METATYPE(ArchiveReader::Outcome)

namespace {

// The contents of every PDF and text member in the fixtures; both are under 64 bytes, so MemberLog
// prints them whole.
const QString Pdf = u"PDF stand-in 1112223333\n"_s;
const QString Text = u"Plain text 4445556666\n"_s;

} // namespace

class TestArchiveReader final : public QObject
{
    Q_OBJECT

private:
    // Reads the container named from the fixture folder, from memory or through its descriptor.
    ArchiveReader::Outcome read(const QString& name, MemberLog& log, bool throughDescriptor = false)
    {
        // A missing fixture ends the whole run at once.
        QFile file(m_folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot open %s", qPrintable(name));
        const QByteArray bytes = file.readAll();
        // No descriptor, bytes or budget yet; the size is always the file's, also when the reader
        // goes through the descriptor.
        ContainerInput input{-1, {}, static_cast<std::uint64_t>(bytes.size()), name.toStdString(), nullptr};
        if (throughDescriptor)
            input.fd = file.handle();
        else
            input.bytes = std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return ArchiveReader::read(input, log);
    }

    // Holds the fixtures for every test; QTemporaryDir removes it with the test object.
    QTemporaryDir m_folder;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // Every fixture is made once before any test; a script failure fails the run with the
        // script's complaint.
        const QString complaint = makeContainers(m_folder.path());
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }

    void membersOfEveryKindAreHandedOnInOrder_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<bool>("throughDescriptor");
        QTest::addColumn<QStringList>("expected");

        // The archive reader hands members on with an empty type, hence the empty parentheses.
        const QString pdfAndText = u"member doc.pdf (): "_s + Pdf + u"|member notes.txt (): "_s + Text;
        // Expected lines are written joined by '|', so no member content may contain one.
        const auto rows = [](const QString& lines) { return lines.split(u'|'); };
        // The zip's folder entry yields no line; only the file inside it does, with its folder in
        // the name.
        QTest::newRow("zip, its folder passed over")
            << u"plain.zip"_s << false << rows(u"member 2025/q3.pdf (): "_s + Pdf + u"|member notes.txt (): "_s + Text);
        QTest::newRow("zip through its descriptor")
            << u"plain.zip"_s << true << rows(u"member 2025/q3.pdf (): "_s + Pdf + u"|member notes.txt (): "_s + Text);
        QTest::newRow("tar") << u"plain.tar"_s << false << rows(pdfAndText);
        QTest::newRow("tar through its descriptor") << u"plain.tar"_s << true << rows(pdfAndText);
        QTest::newRow("tar.gz as .tgz") << u"plain.tgz"_s << false << rows(u"member doc.pdf (): "_s + Pdf);
        QTest::newRow("tar.bz2") << u"plain.tar.bz2"_s << false << rows(u"member doc.pdf (): "_s + Pdf);
        QTest::newRow("tar.xz") << u"plain.tar.xz"_s << false << rows(u"member doc.pdf (): "_s + Pdf);
        QTest::newRow("7z") << u"plain.7z"_s << false
                            << rows(u"member docs/doc.pdf (): "_s + Pdf + u"|member notes.txt (): "_s + Text);
        QTest::newRow("7z through its descriptor")
            << u"plain.7z"_s << true << rows(u"member docs/doc.pdf (): "_s + Pdf + u"|member notes.txt (): "_s + Text);
        // A lone compressed file gives one member, named after the container without its last
        // extension.
        QTest::newRow("lone gzip, named without .gz")
            << u"report.pdf.gz"_s << false << rows(u"member report.pdf (): "_s + Pdf);
        QTest::newRow("lone bzip2") << u"report.pdf.bz2"_s << false << rows(u"member report.pdf (): "_s + Pdf);
        QTest::newRow("lone xz") << u"report.pdf.xz"_s << true << rows(u"member report.pdf (): "_s + Pdf);
        // The tar's symbolic link gives no line at all.
        QTest::newRow("symbolic link passed over") << u"link.tar"_s << false << rows(u"member notes.txt (): "_s + Text);
        // The member names keep their ../ and leading / as they are; the test checks that nothing
        // landed on disk.
        QTest::newRow("names that climb out or start at the root are only names")
            << u"slip.zip"_s << false
            << rows(u"member ../../escaped.txt (): "_s + Text + u"|member /etc/absolute.txt (): "_s + Text);
    }

    void membersOfEveryKindAreHandedOnInOrder()
    {
        QFETCH(QString, container);
        QFETCH(bool, throughDescriptor);
        QFETCH(QStringList, expected);

        // Listings of the fixture folder and the working folder before the read, to show
        // afterwards that neither gained an entry.
        const QStringList before = QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QStringList workingFolderBefore = QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        MemberLog log;
        // Each row must read through to Read with exactly these lines, in archive order.
        QCOMPARE(read(container, log, throughDescriptor), ArchiveReader::Outcome::Read);
        QCOMPARE(log.lines, expected);
        // Nothing is unpacked to disk, least of all where a member's name points.
        QCOMPARE(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), workingFolderBefore);
        // slip.zip names a member /etc/absolute.txt; no file may be made there.
        QVERIFY(!QFile::exists(u"/etc/absolute.txt"_s));
    }

    void archiveInsideAnArchiveIsReadWithItsFullPath()
    {
        MemberLog log;
        log.openArchives = true;
        QCOMPARE(read(u"nested.zip"_s, log), ArchiveReader::Outcome::Read);
        // One line for the inner archive itself, one for its member; the member's path starts with
        // the inner archive's.
        QCOMPARE(log.lines.size(), 2);
        // Only the start is compared, since the inner archive's bytes follow in the line.
        QVERIFY(log.lines.at(0).startsWith(u"member inner.tar.gz (): "_s));
        QCOMPARE(log.lines.at(1), u"member inner.tar.gz > records/doc.pdf (): "_s + Pdf);
    }

    void encryptedMembersAreReportedAsProtected_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<ArchiveReader::Outcome>("outcome");
        QTest::addColumn<QStringList>("expected");

        // An encrypted zip member leaves the outcome Read and gives one unreadable line.
        QTest::newRow("zip with an encrypted member")
            << u"encrypted.zip"_s << ArchiveReader::Outcome::Read << QStringList{u"unreadable secret.pdf: protected"_s};
        // With names encrypted too, the whole archive is Protected and not one member is listed.
        QTest::newRow("7z whose names are encrypted too")
            << u"encrypted-names.7z"_s << ArchiveReader::Outcome::Protected << QStringList{};
    }

    void encryptedMembersAreReportedAsProtected()
    {
        QFETCH(QString, container);
        QFETCH(ArchiveReader::Outcome, outcome);
        QFETCH(QStringList, expected);

        MemberLog log;
        QCOMPARE(read(container, log), outcome);
        QCOMPARE(log.lines, expected);
    }

    void whatIsNoArchiveIsDamaged_data()
    {
        QTest::addColumn<QString>("container");
        QTest::newRow("zip cut short") << u"damaged.zip"_s;
        QTest::newRow("plain text") << u"not-an-archive.txt"_s;
    }

    void whatIsNoArchiveIsDamaged()
    {
        QFETCH(QString, container);
        MemberLog log;
        QCOMPARE(read(container, log), ArchiveReader::Outcome::Damaged);
        // A container found damaged hands on no bytes at all.
        QVERIFY(log.bytesHanded == 0);
    }

    void bombsAreRefusedWithinTheirBudget_data()
    {
        QTest::addColumn<QString>("container");
        QTest::addColumn<qint64>("mostUnpacked");

        // A size declared past the budget is refused before a byte is unpacked.
        QTest::newRow("one member, its size declared") << u"bomb.zip"_s << qint64(0);
        // For these rows the ceiling is UnpackBudget::limitFor of the container's file size, which
        // every member handed, however deep, must stay within.
        QTest::newRow("archives of archives")
            << u"nested-bomb.zip"_s
            << qint64(UnpackBudget::limitFor(QFileInfo(m_folder.filePath(u"nested-bomb.zip"_s)).size()));
        QTest::newRow("lone gzip, no size declared")
            << u"letters.txt.gz"_s
            << qint64(UnpackBudget::limitFor(QFileInfo(m_folder.filePath(u"letters.txt.gz"_s)).size()));
    }

    void bombsAreRefusedWithinTheirBudget()
    {
        QFETCH(QString, container);
        QFETCH(qint64, mostUnpacked);

        MemberLog log;
        log.openArchives = true;
        // openArchives makes nested archives open in turn, so their unpacking counts against the
        // check below as well.
        QCOMPARE(read(container, log), ArchiveReader::Outcome::Refused);
        // The failure message prints how many bytes were handed.
        QVERIFY2(log.bytesHanded <= mostUnpacked, qPrintable(QString::number(log.bytesHanded)));
    }

    // The zip inside an office document is read member by member too: one that declares a size past the budget is
    // refused before a byte of it is inflated.
    void aDocumentsZipRefusesADeclaredSizeBeforeInflating()
    {
        QFile bomb(m_folder.filePath(u"bomb.zip"_s));
        QVERIFY(bomb.open(QIODevice::ReadOnly));
        // An in-memory source carries its own unpack budget, read before the zip is touched.
        Source source = Source::ofBytes(bomb.readAll().toStdString(), "bomb.zip");
        const std::uint64_t budget = source.budget().remaining();
        ZipEntries entries(source);
        QVERIFY(entries.isReadable());
        // The declared size of zeros.txt is past the budget, so the read fails with TooLarge.
        QVERIFY(!entries.read("zeros.txt"));
        QCOMPARE(entries.problem(), ZipEntries::Problem::TooLarge);
        // The budget is unchanged, so nothing was charged for the refused member.
        QCOMPARE(source.budget().remaining(), budget);
        QCOMPARE(entries.refusedLimit(), 256);
    }

    void sinkStopsTheReadingAtOnce()
    {
        MemberLog log;
        log.stopAfter = 1;
        // With stopAfter 1 the first member's line makes the sink return false, the reader answers
        // Stopped and notes.txt never appears.
        QCOMPARE(read(u"plain.tar"_s, log), ArchiveReader::Outcome::Stopped);
        QCOMPARE(log.lines, QStringList{u"member doc.pdf (): "_s + Pdf});
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestArchiveReader)
#include "tst_archivereader.moc"
