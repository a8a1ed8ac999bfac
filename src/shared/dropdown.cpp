#include "shared/dropdown.h"

#include "shared/m_label.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QStylePainter>
#include <QToolTip>

namespace mirovel::shared {

namespace {

/** The letters a closed dropdown keeps room for however long its entries are. */
constexpr int kShownLetters = 12;

/** Reaches the box's own description of its look, which Qt keeps for the box and its subclasses. */
struct ComboLook : QComboBox
{
    static QStyleOptionComboBox of(const QComboBox *combo)
    {
        QStyleOptionComboBox option;
        (combo->*(&ComboLook::initStyleOption))(&option);
        return option;
    }
};

/** The width the closed box `option` describes has for its entry. */
int fieldWidth(const QComboBox *combo, const QStyleOptionComboBox &option)
{
    return combo->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
        .width();
}

/** The entry as the closed box `option` describes shows it: cut with an ellipsis at its field. */
QString shownEntry(const QComboBox *combo, const QStyleOptionComboBox &option)
{
    return QFontMetricsF(combo->font())
        .elidedText(option.currentText, Qt::ElideRight, fieldWidth(combo, option));
}

bool fitted(const QComboBox *combo)
{
    return combo->findChild<QObject *>(QStringLiteral("closedBox"), Qt::FindDirectChildrenOnly) != nullptr;
}

/** Paints the closed box as Qt does, with its entry cut with an ellipsis where it does not fit, and
 *  shows the whole entry under the pointer. */
class ClosedBox : public QObject
{
public:
    explicit ClosedBox(QComboBox *combo) : QObject(combo), m_combo(combo)
    {
        setObjectName(QStringLiteral("closedBox"));
        combo->installEventFilter(this);
    }

    /** Kept here rather than in the box, whose size hint would grow to the whole of it. */
    void setPlaceholder(const QString &text)
    {
        m_placeholder = text;
        m_combo->update();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_combo || m_combo->isEditable())
            return false;
        if (event->type() == QEvent::Paint) {
            QStylePainter painter(m_combo);
            painter.setPen(m_combo->palette().color(QPalette::Text));
            QStyleOptionComboBox option = ComboLook::of(m_combo);
            painter.drawComplexControl(QStyle::CC_ComboBox, option);
            if (const QString placeholder = shownPlaceholder(); !placeholder.isEmpty()) {
                option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
                option.currentText = placeholder;
            }
            option.currentText = shownEntry(m_combo, option);
            painter.drawControl(QStyle::CE_ComboBoxLabel, option);
            return true;
        }
        if (event->type() == QEvent::ToolTip && m_combo->toolTip().isEmpty()) {
            QStyleOptionComboBox option = ComboLook::of(m_combo);
            if (const QString placeholder = shownPlaceholder(); !placeholder.isEmpty())
                option.currentText = placeholder;
            if (shownEntry(m_combo, option) != option.currentText) {
                QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                                   plainToolTip(option.currentText), m_combo);
                return true;
            }
        }
        return false;
    }

private:
    /** What the box shows while no entry is chosen; empty once one is. */
    QString shownPlaceholder() const
    {
        if (m_combo->currentIndex() >= 0)
            return {};
        return m_placeholder.isEmpty() ? m_combo->placeholderText() : m_placeholder;
    }

    QComboBox *m_combo;
    QString m_placeholder;
};

/** Reaches the open list's description of how it paints an entry, which Qt keeps for views. */
struct ListLook : QAbstractItemView
{
    static QStyleOptionViewItem of(const QAbstractItemView *list)
    {
        QStyleOptionViewItem option;
        (list->*(&ListLook::initViewItemOption))(&option);
        return option;
    }
};

/** Shows an entry the open list cuts with an ellipsis whole under the pointer, as the closed box
 *  does for the chosen one; a whole entry shows nothing. */
class OpenListTips : public QObject
{
public:
    explicit OpenListTips(QAbstractItemView *list) : QObject(list), m_list(list)
    {
        list->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_list->viewport() || event->type() != QEvent::ToolTip)
            return false;
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_list->indexAt(help->pos());
        if (!index.isValid() || !index.data(Qt::ToolTipRole).toString().isEmpty())
            return false;
        // The entry's own width as its delegate lays it out, against the room its row shows: a
        // list's row may be as wide as its text, past the list's edge.
        QStyleOptionViewItem option = ListLook::of(m_list);
        option.rect = m_list->visualRect(index);
        const int needs = m_list->itemDelegateForIndex(index)->sizeHint(option, index).width();
        if (needs <= option.rect.intersected(m_list->viewport()->rect()).width())
            return false;
        QToolTip::showText(help->globalPos(), plainToolTip(index.data(Qt::DisplayRole).toString()),
                           m_list->viewport());
        return true;
    }

private:
    QAbstractItemView *m_list;
};

} // namespace

void fitDropdown(QComboBox *combo)
{
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(kShownLetters);
    QAbstractItemView *list = combo->view();
    list->setTextElideMode(Qt::ElideRight);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt shows this many entries before the list scrolls; the screen bounds it further.
    combo->setMaxVisibleItems(30);
    if (!fitted(combo)) {
        new ClosedBox(combo);
        new OpenListTips(list);
    }
}

void setDropdownPlaceholder(QComboBox *combo, const QString &text)
{
    if (auto *box = combo->findChild<ClosedBox *>(QStringLiteral("closedBox"), Qt::FindDirectChildrenOnly))
        box->setPlaceholder(text);
    else
        combo->setPlaceholderText(text);
}

QString dropdownShownText(const QComboBox *combo)
{
    if (combo->isEditable() || !fitted(combo))
        return combo->currentText();
    return shownEntry(combo, ComboLook::of(combo));
}

bool dropdownClipsEntry(const QComboBox *combo)
{
    if (combo->isEditable() || fitted(combo))
        return false;
    const QStyleOptionComboBox option = ComboLook::of(combo);
    return QFontMetricsF(combo->font()).horizontalAdvance(option.currentText) > fieldWidth(combo, option) + 1;
}

} // namespace mirovel::shared
