#pragma once

#include <QString>
#include <QWidget>
#include <vector>

namespace mirovel::engine {
struct Quote1;
}

namespace mirovel::shared {
class ElidedTexts;
}

namespace mirovel::features::configurator {

/** One line of the price breakdown: what, how much, and its amount or size. */
struct BreakdownRow
{
    QString left;
    QString middle;
    QString right;

    bool operator==(const BreakdownRow &) const = default;
};

/** The views of the breakdown. */
enum class BreakdownTab { materials = 0, cuts = 1, glassList = 2 };

/** The rows of one view, one per item and never summed: tab 0 every price line (name, quantity and
 *  unit, amount), tab 1 every piece but reinforcements (label in the screen's language, cut angles, length),
 * any other tab every pane (leaf and "Xham" or "Panel", area in m², width × height). Whole numbers are
 * rounded half away from zero. */
std::vector<BreakdownRow> breakdownRows(const engine::Quote1 &quote, int tab);

/** The breakdown's list: each row's left text on one line cut with an ellipsis, the middle and right
 *  texts right-aligned in fixed columns, a divider between rows; as tall as its rows. Object name
 *  `breakdownList`. */
class Breakdown : public QWidget
{
    Q_OBJECT
public:
    explicit Breakdown(QWidget *parent = nullptr);

    void setRows(std::vector<BreakdownRow> rows);
    const std::vector<BreakdownRow> &rows() const { return m_rows; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<BreakdownRow> m_rows;
    shared::ElidedTexts *m_elided;
};

} // namespace mirovel::features::configurator
