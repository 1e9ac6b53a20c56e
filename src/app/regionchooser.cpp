// SPDX-License-Identifier: GPL-3.0-or-later
#include "regionchooser.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListView>
#include <QProxyStyle>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

namespace {

constexpr int VisibleRegions = 20;

// Most styles lay a combo box's list over the box, as tall as its items need up to the screen's height, and ignore
// the box's count of visible items; this one opens it below the box instead, where that count holds.
class ListBelowStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The box's list, searched by what was typed within the keyboard input interval: a region's code, then the start of
// its name, then the start of a word of its name ("King" finds the United Kingdom), without regard to case. The
// closed box searches through it too.
class RegionList final : public QListView
{
public:
    void keyboardSearch(const QString& search) override
    {
        if (!m_typing.isValid() || m_typing.hasExpired(QApplication::keyboardInputInterval()))
            m_typed.clear();
        m_typing.start();
        m_typed += search;
        QModelIndex found = regionFor(m_typed);
        // A key that leads nowhere after the others starts a search of its own.
        if (!found.isValid() && m_typed != search) {
            m_typed = search;
            found = regionFor(m_typed);
        }
        if (found.isValid())
            setCurrentIndex(found);
    }

private:
    QModelIndex regionFor(const QString& typed) const
    {
        const QAbstractItemModel* regions = model();
        if (!regions || typed.trimmed().isEmpty())
            return {};
        const auto firstWhere = [&](const auto& matches) -> QModelIndex {
            for (int row = 0; row < regions->rowCount(rootIndex()); ++row) {
                const QModelIndex index = regions->index(row, modelColumn(), rootIndex());
                const QString code = index.data(Qt::UserRole).toString();
                const QString name = index.data(Qt::DisplayRole).toString().section(u" - "_s, 1);
                if (matches(code, name))
                    return index;
            }
            return {};
        };
        const Qt::CaseSensitivity anyCase = Qt::CaseInsensitive;
        if (QModelIndex index =
                firstWhere([&](const QString& code, const QString&) { return code.compare(typed, anyCase) == 0; });
            index.isValid())
            return index;
        if (QModelIndex index = firstWhere([&](const QString& code, const QString& name) {
                return name.startsWith(typed, anyCase) || (typed.size() == 1 && code.startsWith(typed, anyCase));
            });
            index.isValid())
            return index;
        return firstWhere([&](const QString&, const QString& name) {
            return name.contains(u' ' + typed, anyCase) || name.contains(u'(' + typed, anyCase);
        });
    }

    QString m_typed;
    QElapsedTimer m_typing;
};

} // namespace

void makeRegionChooser(QComboBox* box)
{
    auto* style = new ListBelowStyle(QStyleFactory::create(box->style()->name()));
    style->setParent(box);
    box->setStyle(style);
    box->setView(new RegionList);
    box->setMaxVisibleItems(VisibleRegions);
}
