// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogerrorreporter.h"
#include "dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {
// Runs act on the modal dialog as soon as it is up, the way a user would answer it.
template <typename Dialog>
void whenShown(std::function<void(Dialog*)> act)
{
    // A zero-time single shot runs once events are processed. The call under test opens its modal
    // dialog in that dialog's own event loop, so act runs while the dialog is up.
    QTimer::singleShot(0, qApp, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog)
            qFatal("no modal dialog of the expected kind is shown");
        act(dialog);
        // A failed check returns early: close the box anyway, so the test ends instead of waiting forever.
        if (dialog->isVisible())
            dialog->reject();
    });
}
} // namespace

// The real Dialogs functions are driven with a timer that answers each box as a user would. Then
// the automatic mode is tested, which shows nothing, answers from queues and records every
// request.
class TestDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected titles "Dialgleaner" below come from this display name.
    void initTestCase() { QGuiApplication::setApplicationDisplayName(u"Dialgleaner"_s); }

    void init()
    {
        // Each test starts with real boxes shown, no queued answers and no recorded requests.
        Dialogs::setAnswerAutomatically(false);
        Dialogs::reset();
    }

    void messageHasOnlyOkNoIconAndTheApplicationTitle()
    {
        QString shownText;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(box->windowTitle(), u"Dialgleaner"_s);
            shownText = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        Dialogs::message(nullptr, u"Done.\r\nThe following files could not be read:"_s);
        // CR LF in the text becomes a single line feed in the box.
        QCOMPARE(shownText, u"Done.\nThe following files could not be read:"_s);
    }

    // The box's last words are a link; a click on it hands its address to the desktop, as every address goes.
    void messageEndsInALinkThatOpensItsPage()
    {
        const QUrl page = QUrl::fromLocalFile(u"/usr/share/doc/dialgleaner/format phone.html"_s);
        QString shownText;
        bool linked = false;
        whenShown<QMessageBox>([&](QMessageBox* box) {
            QCOMPARE(box->windowTitle(), u"Dialgleaner"_s);
            shownText = box->text();
            for (QLabel* label : box->findChildren<QLabel*>()) {
                if (!label->text().contains(u"<a href"_s))
                    continue;
                // The label does not open the link itself; the address goes through Dialogs
                // instead.
                QVERIFY(!label->openExternalLinks());
                QVERIFY(label->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));
                // Automatic answering is on only while the signal fires, so opening the link is
                // recorded as a request, which the checks below read.
                Dialogs::setAnswerAutomatically(true);
                Q_EMIT label->linkActivated(page.toString(QUrl::FullyEncoded));
                Dialogs::setAnswerAutomatically(false);
                linked = true;
            }
            box->button(QMessageBox::Ok)->click();
        });
        Dialogs::messageWithLink(nullptr, u"Read <this>\r\rplease go to format & phone.html"_s,
                                 u"format & phone.html"_s, page);
        QVERIFY(linked);
        // The plain text is escaped (<, > and &), each lone CR becomes <br>, and the link's words
        // are wrapped in an anchor carrying the fully encoded address.
        QCOMPARE(shownText,
                 u"Read &lt;this&gt;<br><br>please go to <a href=\"%1\">format &amp; phone.html</a>"_s.arg(
                     page.toString(QUrl::FullyEncoded)));
        // The box itself, shown for real, records nothing, so the only request is the link opened
        // under automatic answering.
        QCOMPARE(Dialogs::requests().size(), 1);
        QCOMPARE(Dialogs::requests()[0].kind, Dialogs::Kind::OpenUrl);
        QCOMPARE(QUrl(Dialogs::requests()[0].text), page);
    }

    void errorReportIsAWarningBox()
    {
        whenShown<QMessageBox>([](QMessageBox* box) {
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(box->windowTitle(), u"Application Error"_s);
            // Both CR LF and a lone CR become line feeds, so "\r\r" gives an empty line.
            QCOMPARE(box->text(), u"Disk full\nin X at line 102\n\nPlease email"_s);
            box->accept();
        });
        DialogErrorReporter reporter;
        reporter.showErrorReport(u"Disk full\r\nin X at line 102\r\rPlease email"_s);
    }

    void questionAnswersYesOrNo_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("pressed");
        QTest::newRow("yes") << QMessageBox::Yes;
        QTest::newRow("no") << QMessageBox::No;
    }

    void questionAnswersYesOrNo()
    {
        QFETCH(QMessageBox::StandardButton, pressed);
        whenShown<QMessageBox>([pressed](QMessageBox* box) {
            QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(box->windowTitle(), u"Own title"_s);
            box->button(pressed)->click();
        });
        // question() returns true only when Yes is pressed.
        QCOMPARE(Dialogs::question(nullptr, u"Open the folder?"_s, u"Own title"_s), pressed == QMessageBox::Yes);
    }

    void inputBoxHidesWhatIsTypedAndCancelGivesNothing()
    {
        whenShown<QInputDialog>([](QInputDialog* box) {
            QCOMPARE(box->windowTitle(), u"Input Password"_s);
            QCOMPARE(box->labelText(), u"Enter password for file (/a b.pdf): \nNote"_s);
            QCOMPARE(box->textEchoMode(), QLineEdit::Password);
            QLineEdit* field = box->findChild<QLineEdit*>();
            QCOMPARE(field->echoMode(), QLineEdit::Password);
            // A double quote in what is typed comes back unchanged in the answer.
            QTest::keyClicks(field, u"se\"cret"_s);
            box->accept();
        });
        QCOMPARE(Dialogs::inputText(nullptr, u"Input Password"_s, u"Enter password for file (/a b.pdf): \r\nNote"_s,
                                    QLineEdit::Password),
                 std::optional<QString>(u"se\"cret"_s));

        // Cancelling the box gives nullopt, not an empty string.
        whenShown<QInputDialog>([](QInputDialog* box) { box->reject(); });
        QCOMPARE(Dialogs::inputText(nullptr, u"Input Password"_s, u"prompt"_s, QLineEdit::Password), std::nullopt);
    }

    void automaticAnswersComeFromTheQueuesAndShowNothing()
    {
        Dialogs::setAnswerAutomatically(true);
        Dialogs::queueQuestionAnswer(true);
        Dialogs::queueInputAnswer(u"pdf"_s);
        Dialogs::queuePathsAnswer({u"/tmp/a.pdf"_s, u"/tmp/b.pdf"_s});
        QList<Dialogs::Kind> hooked;
        Dialogs::setRequestHook([&](const Dialogs::Request& request) { hooked.append(request.kind); });

        Dialogs::message(nullptr, u"Hello"_s);
        // Each queue is used up in order. Once the question queue is empty, the answer is no;
        // later, an empty input queue gives nullopt and saveFileName gives an empty string.
        QVERIFY(Dialogs::question(nullptr, u"Sure?"_s));
        QVERIFY(!Dialogs::question(nullptr, u"Again?"_s));
        QCOMPARE(Dialogs::inputText(nullptr, u"Extension"_s, u"Which?"_s, QLineEdit::Normal, u"txt"_s),
                 std::optional<QString>(u"pdf"_s));
        QCOMPARE(Dialogs::inputText(nullptr, u"Extension"_s, u"Which?"_s), std::nullopt);
        QCOMPARE(Dialogs::openFileNames(nullptr, u"Add"_s, u"/tmp"_s, u"*.pdf"_s),
                 (QStringList{u"/tmp/a.pdf"_s, u"/tmp/b.pdf"_s}));
        QCOMPARE(Dialogs::saveFileName(nullptr, u"Save"_s, u"/tmp"_s, u"*.txt"_s), QString());
        Dialogs::openUrl(QUrl(u"https://example.invalid/"_s));

        const QList<Dialogs::Request> requests = Dialogs::requests();
        // Eight calls give eight requests, in call order: message, two questions, two inputs,
        // open, save and URL. The hook sees each one as it happens.
        QCOMPARE(requests.size(), 8);
        QCOMPARE(hooked.size(), 8);
        QCOMPARE(requests[0].kind, Dialogs::Kind::Message);
        QCOMPARE(requests[0].title, u"Dialgleaner"_s);
        QCOMPARE(requests[0].text, u"Hello"_s);
        // Index 3 is the first inputText, which records its initial text even though the queued
        // answer replaced it.
        QCOMPARE(requests[3].initial, u"txt"_s);
        QCOMPARE(requests[7].kind, Dialogs::Kind::OpenUrl);
        QCOMPARE(requests[7].text, u"https://example.invalid/"_s);
        QVERIFY(!QApplication::activeModalWidget());

        Dialogs::reset();
        QVERIFY(Dialogs::requests().isEmpty());
        // reset() clears the recorded requests but leaves automatic answering switched on.
        QVERIFY(Dialogs::answersAutomatically());
    }
};

// QTEST_MAIN creates a QApplication, because the boxes are widgets.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
