// SPDX-License-Identifier: GPL-3.0-or-later
#include "containerfixtures.h"
#include "mailreader.h"
#include "memberlog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(MailReader::Outcome)

namespace {

// The bytes of the PDF attachments in the mail fixtures.
const QByteArray Pdf = "PDF stand-in 1112223333\n";

} // namespace

class TestMailReader final : public QObject
{
    Q_OBJECT

private:
    QByteArray bytesOf(const QString& name)
    {
        QFile file(m_folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot open %s", qPrintable(name));
        return file.readAll();
    }

    // The view points into bytes, so they must outlive the returned input; it has no descriptor
    // and no budget.
    static ContainerInput inputOf(const QByteArray& bytes, const QString& name)
    {
        return {-1, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                static_cast<std::uint64_t>(bytes.size()), name.toStdString(), nullptr};
    }

    MailReader::Outcome readMessage(const QString& name, MemberLog& log)
    {
        // bytes lives until readMessage returns, which the view needs.
        const QByteArray bytes = bytesOf(name);
        return MailReader::readMessage(inputOf(bytes, name), log);
    }

    QTemporaryDir m_folder;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // Passes --mail-only to the fixture script as it is.
        const QString complaint = makeContainers(m_folder.path(), {u"--mail-only"_s});
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }

    void messageTextIsItsHeadersAndBodiesInUtf8()
    {
        MemberLog log;
        QCOMPARE(readMessage(u"two-charsets.eml"_s, log), MailReader::Outcome::Read);
        // The whole message gives one text line with an empty path: the headers, then each body
        // after a blank line, both decoded to UTF-8, and a form feed at the end.
        QCOMPARE(log.lines,
                 QStringList{u"text : From: Jürgen Müller <jm@example.org>\n"
                             "To: Office <office@example.org>\n"
                             "Cc: cc@example.org\n"
                             "Reply-To: Desk 0301112222 <desk@example.org>\n"
                             "Subject: Rückruf\n"
                             "\nGrüße, ruf an: 0302223333\n"
                             "\nЗвоните: 0494445555\n\f"_s});
    }

    void htmlBodyIsReadAsAWebPage()
    {
        MemberLog log;
        QCOMPARE(readMessage(u"html-only.eml"_s, log), MailReader::Outcome::Read);
        // The HTML body goes to htmlText once, whole, and the text carries what htmlText returned
        // in its place.
        QCOMPARE(log.htmlBodies.size(), 1);
        QVERIFY(log.htmlBodies.first().contains(u"<p>Hotline <b>0405556666</b></p>"_s));
        QCOMPARE(log.lines,
                 QStringList{u"text : From: news@example.org\nTo: reader@example.org\nSubject: Newsletter\n"
                             "\n[html body]\n\f"_s});
    }

    void ofTwoAlternativesThePlainOneIsRead()
    {
        MemberLog log;
        QCOMPARE(readMessage(u"alternatives.eml"_s, log), MailReader::Outcome::Read);
        // Of a plain and an HTML alternative only the plain one is read; htmlText is never called.
        QVERIFY(log.htmlBodies.isEmpty());
        QCOMPARE(log.lines, QStringList{u"text : From: a@example.org\nSubject: Both\n\nPlain says 0506667777\n\f"_s});
    }

    void attachmentsFollowTheTextDecodedAndInOrder()
    {
        MemberLog log;
        QCOMPARE(readMessage(u"attachments.eml"_s, log), MailReader::Outcome::Read);
        // The text comes first, then each attachment as a member with its declared type, in
        // message order.
        QCOMPARE(log.lines,
                 (QStringList{
                     u"text : From: billing@example.org\nTo: me@example.org\nSubject: Invoice\n"
                     "\nInvoice attached. Questions: 0607778888\n\f"_s,
                     u"member invoice.pdf (application/pdf): PDF stand-in 1112223333\n"_s,
                     u"member letter.docx (application/vnd.openxmlformats-officedocument.wordprocessingml.document): "
                     "DOCX stand-in 2223334444\n"_s,
                     u"member scan.png (image/png): PNG stand-in 3334445555\n"_s,
                 }));
    }

    void forwardedMessageIsAMemberThatReadsAsAMessage()
    {
        MemberLog log;
        QCOMPARE(readMessage(u"forwarded.eml"_s, log), MailReader::Outcome::Read);
        QCOMPARE(log.lines.size(), 2);
        // The forwarded message is handed on whole as a message/rfc822 member, named message with
        // its subject in parentheses, and is not read in place.
        QVERIFY(log.lines.at(1).startsWith(u"member message (Original) (message/rfc822): "_s));

        // Its bytes are read again as a message of their own, with no prefix from the outer one.
        const QByteArray forwarded = log.memberBytes(u"message (Original)"_s);
        MemberLog inner;
        QCOMPARE(MailReader::readMessage(inputOf(forwarded, u"message (Original)"_s), inner),
                 MailReader::Outcome::Read);
        QCOMPARE(inner.lines,
                 (QStringList{u"text : From: original@example.org\nSubject: Original\n"
                              "\nFirst said 0708889999\n\f"_s,
                              u"member inner.pdf (application/pdf): "_s + QString::fromUtf8(Pdf)}));
    }

    void mailboxIsReadMessageByMessage_data()
    {
        QTest::addColumn<bool>("throughDescriptor");
        QTest::newRow("from memory") << false;
        QTest::newRow("through its descriptor") << true;
    }

    void mailboxIsReadMessageByMessage()
    {
        QFETCH(bool, throughDescriptor);
        QFile file(m_folder.filePath(u"three.mbox"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ContainerInput input = inputOf(bytes, u"three.mbox"_s);
        if (throughDescriptor) {
            // The bytes are cleared so the reader has only the descriptor; the QFile keeps it
            // open.
            input.fd = file.handle();
            input.bytes = {};
        }
        MemberLog log;
        QCOMPARE(MailReader::readMailbox(input, log), MailReader::Outcome::Read);
        // Each message gives a text line named by its number and subject, its body's >From lines
        // kept as written; an attachment's path starts with its message's name.
        QCOMPARE(
            log.lines,
            (QStringList{
                u"text message 1 (First): From: sender1@example.org\nSubject: First\n\n>From the desk: 0800000001\n\f"_s,
                u"text message 2 (Second): From: sender2@example.org\nSubject: Second\n\n>From the desk: 0800000002\n\f"_s,
                u"member message 2 (Second) > second.pdf (application/pdf): "_s + QString::fromUtf8(Pdf),
                u"text message 3 (Third): From: sender3@example.org\nSubject: Third\n\n>From the desk: 0800000003\n\f"_s,
            }));
    }

    void whatIsNoMailIsDamaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // An empty mailbox and text without a leading From line are Damaged and log nothing.
        QTest::newRow("empty mailbox") << QByteArray();
        QTest::newRow("no From line first") << QByteArray("Just some text\nwith lines\n");
    }

    void whatIsNoMailIsDamaged()
    {
        QFETCH(QByteArray, bytes);
        MemberLog log;
        QCOMPARE(MailReader::readMailbox(inputOf(bytes, u"box.mbox"_s), log), MailReader::Outcome::Damaged);
        QVERIFY(log.lines.isEmpty());
    }

    // Parts nested deeper than the parser follows are left out, and the message says so; the rest is read.
    void partsNestedPastTheParsersLimitAreReported_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("leftOut");
        QTest::newRow("50 deep") << 50 << false;
        QTest::newRow("2000 deep") << 2000 << true;
    }

    void partsNestedPastTheParsersLimitAreReported()
    {
        QFETCH(int, depth);
        QFETCH(bool, leftOut);
        // Level 0 is a multipart with boundary b0 and a plain part; each further level opens a
        // multipart with boundary bN inside level N-1, and the deepest holds the Deep part, so
        // with depth 2, b0 holds Top and a multipart b1, and b1 holds Deep.
        QByteArray message = "From: a@example.org\nSubject: Deep\nMIME-Version: 1.0\n"
                             "Content-Type: multipart/mixed; boundary=\"b0\"\n\n"
                             "--b0\nContent-Type: text/plain\n\nTop 0301112222\n";
        for (int level = 1; level < depth; ++level)
            message += "--b" + QByteArray::number(level - 1) + "\nContent-Type: multipart/mixed; boundary=\"b" +
                QByteArray::number(level) + "\"\n\n";
        message += "--b" + QByteArray::number(depth - 1) + "\nContent-Type: text/plain\n\nDeep 0302223333\n";
        // Closes the boundaries innermost first, from the deepest down to b0--.
        for (int level = depth - 1; level >= 0; --level)
            message += "--b" + QByteArray::number(level) + "--\n";
        MemberLog log;
        // Even past the limit, the outcome is Read.
        QCOMPARE(MailReader::readMessage(inputOf(message, u"deep.eml"_s), log), MailReader::Outcome::Read);
        QVERIFY(!log.lines.isEmpty());
        QVERIFY(log.lines.first().startsWith(u"text : From: a@example.org\nSubject: Deep\n\nTop 0301112222\n"_s));
        // At 50 levels the deep part is in the text; at 2000 it is missing.
        QCOMPARE(log.lines.first().contains(u"Deep 0302223333"_s), !leftOut);
        QCOMPARE(log.lines.size(), leftOut ? 2 : 1);
        // The parts left out add one unreadable line with the message's empty path.
        if (leftOut)
            QCOMPARE(log.lines.last(), u"unreadable : parts nested too deep"_s);
    }

    void sinkStopsTheReadingAtOnce()
    {
        const QByteArray bytes = bytesOf(u"three.mbox"_s);
        MemberLog log;
        // With stopAfter 2, the second message's text line stops it, so its attachment and the
        // third message never appear.
        log.stopAfter = 2;
        QCOMPARE(MailReader::readMailbox(inputOf(bytes, u"three.mbox"_s), log), MailReader::Outcome::Stopped);
        QCOMPARE(log.lines.size(), 2);
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestMailReader)
#include "tst_mailreader.moc"
