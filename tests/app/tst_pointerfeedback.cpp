// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"
#include "windowfixture.h"

#include <QAbstractItemView>
#include <QFile>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// Checks the pointer shown over the form: a hand image over push buttons, an arrow elsewhere, the
// system hand when the image is absent, and the wait pointer while busy.
class TestPointerFeedback : public QObject
{
    Q_OBJECT

private:
    Form1& form() { return m_window->form(); }

    void start(bool withHandImage)
    {
        // The image is copied before start() so it is present when the window starts; QFile::copy
        // fails if the target exists, which the fresh fixture from init() prevents.
        if (withHandImage)
            QVERIFY(QFile::copy(QStringLiteral(DIALGLEANER_SHARE_DIR) + u"/HAND-M.CUR"_s,
                                m_window->dataFile(u"HAND-M.CUR"_s)));
        m_window->start();
    }

    // Moves the pointer, no button held, onto the middle of the named widget (for a list, onto its rows).
    void moveOnto(const QString& name)
    {
        QWidget* widget = m_window->control<QWidget>(name);
        // An item view's rows are drawn in its viewport, a child widget, so the pointer must be
        // moved over the viewport to be over the rows.
        if (auto* list = qobject_cast<QAbstractItemView*>(widget))
            widget = list->viewport();
        QTest::mouseMove(widget, widget->rect().center());
    }

    // Held in an optional so init() builds a new window for each test and cleanup() destroys it.
    std::optional<WindowFixture> m_window;

private Q_SLOTS:
    void initTestCase() { WindowFixture::prepareApplication(); }

    void init() { m_window.emplace(); }

    void cleanup() { m_window.reset(); }

    void handOverEveryButtonArrowElsewhere_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("elsewhere");

        const QStringList elsewhere{u"client"_s,    u"Frame1"_s,    u"Frame2"_s,    u"Check1_0"_s,
                                    u"Check1_15"_s, u"ListView1"_s, u"ListView2"_s, u"ListView3"_s};
        // Each button is paired with a different place to move to; for example, i = 12 gives 12 %
        // 8 = 4, so PushButton12 is paired with Check1_15.
        for (int i = 1; i <= 12; ++i) {
            const QString button = u"PushButton"_s + QString::number(i);
            QTest::newRow(qPrintable(button)) << button << elsewhere[i % elsewhere.size()];
        }
    }

    void handOverEveryButtonArrowElsewhere()
    {
        QFETCH(QString, button);
        QFETCH(QString, elsewhere);
        start(true);
        const std::optional<QCursor> hand = m_window->handPointer();
        QVERIFY(hand.has_value());

        moveOnto(button);
        QCOMPARE(form().cursor().shape(), Qt::BitmapCursor);
        // A bitmap cursor's shape alone does not show which image it uses, so the hot spot is
        // compared with that of the loaded hand.
        QCOMPARE(form().cursor().hotSpot(), hand->hotSpot());

        moveOnto(elsewhere);
        QCOMPARE(form().cursor().shape(), Qt::ArrowCursor);
    }

    void systemHandWithoutTheHandImage()
    {
        start(false);
        // Without the image no hand cursor is loaded, and the buttons fall back to the system
        // pointing hand.
        QVERIFY(!m_window->handPointer().has_value());

        moveOnto(u"PushButton7"_s);
        QCOMPARE(form().cursor().shape(), Qt::PointingHandCursor);
        moveOnto(u"ListView2"_s);
        QCOMPARE(form().cursor().shape(), Qt::ArrowCursor);
    }

    void waitPointerIsNeverReplaced()
    {
        start(true);
        m_window->busy().begin();

        // Push buttons, lists and frames all keep the wait pointer until busy().end().
        for (const QString& name : {u"PushButton1"_s, u"ListView1"_s, u"PushButton12"_s, u"Frame1"_s}) {
            moveOnto(name);
            QCOMPARE(form().cursor().shape(), Qt::WaitCursor);
        }

        m_window->busy().end();
        moveOnto(u"PushButton1"_s);
        // Once the window is no longer busy, the hand over buttons comes back.
        QCOMPARE(form().cursor().shape(), Qt::BitmapCursor);
    }
};

// QTEST_MAIN rather than the GUI-less variant, because these tests create widgets and move the
// pointer over them.
QTEST_MAIN(TestPointerFeedback)
#include "tst_pointerfeedback.moc"
