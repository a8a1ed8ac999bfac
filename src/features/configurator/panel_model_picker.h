#pragma once

#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QScrollArea;

namespace mirovel::shared {
class MTabs;
class MButton;
} // namespace mirovel::shared

namespace mirovel::features::configurator {

/** The door-panel models of one picker tab, in order: 0 anthracite ("AN-…"), 1 white ("BA-…"),
 *  2 classic ("KL-…"); empty for another index. */
QStringList panelFamily(int family);
/** The tab of a model's family; the first tab for no model or a code of no family. */
int panelFamilyOf(const std::optional<QString> &model);

/** The grid of one family's pictures: cells at most 96 wide, 10 apart, 12 from the edges, each 0.48 as
 *  wide as high with the code under the picture. Only the cells in view are painted, so only their
 *  pictures are loaded. The current model is ringed in the accent. Object name `panelModelGrid`. */
class PanelModelGrid : public QWidget
{
    Q_OBJECT
public:
    explicit PanelModelGrid(QWidget *parent = nullptr);

    void setModels(const QStringList &codes, const std::optional<QString> &current);
    const QStringList &models() const { return m_codes; }
    int cellCount() const { return int(m_codes.size()); }
    /** The cell of `index` in the grid's coordinates (picture and code). */
    QRect cellRect(int index) const;
    /** The code drawn with the accent ring, or none when the current model is not in this grid. */
    std::optional<QString> markedCode() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

signals:
    void picked(const QString &code);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int columns(int width) const;
    double cellWidth(int width) const;
    /** The picture of a model at 240 px high, made once; null while it is loading. */
    QImage scaledPicture(const QString &code);

    QStringList m_codes;
    std::optional<QString> m_current;
    QHash<QString, QImage> m_scaled;
};

/** The body of the door-panel dialog: the family tabs, the open family's grid, and "Plain panel"
 *  (only with a model) and "Cancel". It opens on the family of the current model. Object names:
 *  `panelModelPicker`, `panelModelTabs`, `panelModelGrid`, `plainPanelButton`, `panelPickerCancel`. */
class PanelModelPicker : public QWidget
{
    Q_OBJECT
public:
    explicit PanelModelPicker(std::optional<QString> model, QWidget *parent = nullptr);

    int tab() const { return m_tab; }
    void setTab(int tab);
    PanelModelGrid *grid() const { return m_grid; }

signals:
    /** Nothing for "Cancel", an empty text for "Plain panel", else the picked code. */
    void finished(const std::optional<QString> &answer);

private:
    void setTexts();

    std::optional<QString> m_model;
    int m_tab = 0;
    shared::MTabs *m_tabs;
    QScrollArea *m_scroll;
    PanelModelGrid *m_grid;
    shared::MButton *m_plain;
    shared::MButton *m_cancel;
};

/** Opens the 760 × 620 door-panel dialog over the context's window (smaller when the window is) and
 *  ends with its answer: nothing when cancelled or dismissed, an empty text for a plain panel, else a
 *  model code. The kit's dialog seam answers it in tests by the title "Panel design" in the current
 *  language. */
QCoro::Task<std::optional<QString>> pickPanelModel(QWidget *context, std::optional<QString> model);

/** Shows a panel leaf's model (picture, "Panel design", the code or "Plain panel") and opens the picker
 *  on a tap; a pick calls `onPicked` with the code, or with nothing for a plain panel. Object name
 *  `panelModelButton`. */
class PanelModelButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit PanelModelButton(QWidget *parent = nullptr);

    void setModel(std::optional<QString> model);
    const std::optional<QString> &model() const { return m_model; }
    void setOnPicked(std::function<void(const std::optional<QString> &)> onPicked)
    {
        m_onPicked = std::move(onPicked);
    }
    /** The second line: the code, or "Plain panel". */
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> pick();

    std::optional<QString> m_model;
    std::function<void(const std::optional<QString> &)> m_onPicked;
};

} // namespace mirovel::features::configurator
