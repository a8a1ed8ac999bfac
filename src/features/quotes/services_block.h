#pragma once

#include "data/quote_service.h"

#include <QWidget>
#include <vector>

class QComboBox;
class QVBoxLayout;

namespace mirovel::l10n {
class S;
}

namespace mirovel::shared {
class MLabel;
class MmField;
class Overline;
} // namespace mirovel::shared

namespace mirovel::features::quotes {

class CommitText;

/** `lines` with a new line of `kind` at the end: named after the kind in the language of `s`,
 *  price 0; transport once as a lump sum, every other kind per piece, as many as the quote has
 *  (`pieces`, 1 when the quote has none). */
std::vector<data::QuoteService> withService(std::vector<data::QuoteService> lines, const QString &kind,
                                            int pieces, const l10n::S &s);

/** The amount of a service line: quantity × price, rounded to cents. */
double serviceAmount(const data::QuoteService &line);

/** The quote's service lines (transport, removal, installation, others): add buttons for the kinds
 *  not yet there and "Other", and one row per line with its description, quantity, unit, unit
 *  price, amount and delete button. The block keeps nothing: every change hands the whole new list
 *  to `changed`, and the owner sets the stored list back after storing it. While locked (a
 *  converted quote, a change running) nothing can be added, deleted or changed; a read-only block
 *  (a converted quote) also shows its quantities and prices read-only.
 *  Object names: servicesBlock, servicesCaption, addService_<kind> (transport, demontim, montim,
 *  other), servicesHint, serviceRow_<i> with serviceName_<i>, serviceQty_<i>, serviceUnit_<i>,
 *  servicePrice_<i>, serviceAmount_<i>, serviceDelete_<i>. */
class ServicesBlock : public QWidget
{
    Q_OBJECT
public:
    explicit ServicesBlock(QWidget *parent = nullptr);

    /** Shows `lines`; `pieces` is the quote's piece count (all positions' quantities). `locked` while
     *  a change runs or for good; `readOnly` when the quote can never change again, which also shows
     *  every field of a line read-only (and locks). */
    void setLines(std::vector<data::QuoteService> lines, int pieces, bool locked, bool readOnly = false);
    const std::vector<data::QuoteService> &lines() const { return m_lines; }
    /** Shows the lines last given again, dropping what was typed into them. */
    void restore();

signals:
    void changed(std::vector<data::QuoteService> lines);

private:
    void rebuild();
    void rebuildButtons(const l10n::S &s);
    QWidget *buildLine(const l10n::S &s, int i);
    QComboBox *lineUnit(const l10n::S &s, QWidget *row, int i);
    QWidget *lineRemove(const l10n::S &s, QWidget *row, int i);
    /** Shows, hides, enables and disables the built controls as the lock asks. */
    void applyLock();
    void change(int index, const data::QuoteService &line);

    /** The controls of a line that the lock changes. */
    struct LineControls
    {
        CommitText *name;
        shared::MmField *qty;
        QComboBox *unit;
        shared::MmField *price;
        QWidget *remove;
    };

    std::vector<data::QuoteService> m_lines;
    int m_pieces = 0;
    bool m_locked = false;
    bool m_readOnly = false;
    bool m_built = false;

    shared::Overline *m_caption;
    QWidget *m_buttons;
    shared::MLabel *m_hint;
    QWidget *m_box;
    QVBoxLayout *m_rows;
    std::vector<LineControls> m_lineControls;
};

} // namespace mirovel::features::quotes
