#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;

namespace mirovel::shared {
class FlowLayout;
}

namespace mirovel::features::back_office {

/** One option of a pick: its value (compared with the pick's current value), label and count. */
struct AdminOpt
{
    QVariant value;
    QString label;
    std::optional<qint64> count = std::nullopt;

    /** The label, with " · " and the count when there is one. */
    QString text() const;
};

/** One filter of a back office list: a label, the current value, the options and what a choice does. */
struct AdminPick
{
    QString label;
    QVariant current;
    QList<AdminOpt> options;
    std::function<void(const QVariant &value)> changed;
};

/** A pick as a compact button of narrow lists: the label in small capitals over the current option
 *  (the first option when none matches), marked when that is not the first option; a tap opens a
 *  menu of the options. */
class AdminDropdown : public QAbstractButton
{
    Q_OBJECT
public:
    /** `context` outlives the dropdown's rebuilds; the choice is handed over on it. */
    AdminDropdown(AdminPick pick, QObject *context, QWidget *parent = nullptr);

    /** The option shown: the first whose value equals the current value, else the first. */
    int currentIndex() const;
    bool isMarked() const { return currentIndex() > 0; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openMenu();

    AdminPick m_pick;
    QObject *m_context;
};

/** Hands a choice to `changed` once the tap that made it is handled (the choice rebuilds the
 *  control that reported it). */
void choose(QObject *context, const std::function<void(const QVariant &)> &changed, const QVariant &value);

/** The filter bar of a back office list: a search field and the picks, with trailing controls.
 *  From 700 pixels of width the picks are rows of chips after a label; below, the search field
 *  takes the width and the picks are dropdowns two to a line (the last of an odd number alone).
 *  The search field keeps its text when the picks change.
 *
 *  Object names: adminSearch, adminPick_<n> (a row of chips or a dropdown), adminChip_<n>_<option>. */
class AdminFilters : public QWidget
{
    Q_OBJECT
public:
    /** Without a search action there is no search field. */
    AdminFilters(const QString &searchHint, std::function<void(const QString &)> search,
                 QWidget *parent = nullptr);

    void setPicks(QList<AdminPick> picks);
    void setSearchText(const QString &text);
    bool showsDropdowns() const { return m_narrow; }

    /** Narrow enough for any window: the search field and the dropdowns take their width from the
     *  bar's own at each resize, so the width they had once must not hold the bar wide. */
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();

    QLineEdit *m_search = nullptr;
    QWidget *m_picks = nullptr;
    QList<AdminPick> m_pickList;
    bool m_narrow = false;
};

} // namespace mirovel::features::back_office
