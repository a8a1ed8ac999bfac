#pragma once

#include "engine/quote_template.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace mirovel::l10n {
class S;
}

namespace mirovel::features::quotes {

/** The design's name on screen: Plan, Modern and Minimal in every language, the others translated. */
QString templateName(const l10n::S &s, engine::QuoteTemplate design);
/** The design's one-line description. */
QString templateHint(const l10n::S &s, engine::QuoteTemplate design);

/** One design in the picker: a drawn page (its header, body rows and total bar as simple bars),
 *  the design's name and its description; the frame is drawn in the highlight colour when it is
 *  the quote's design. Object name: templateTile_<stored name>. */
class TemplateTile : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kWidth = 148;

    TemplateTile(engine::QuoteTemplate design, bool selected, QWidget *parent = nullptr);

    engine::QuoteTemplate design() const { return m_design; }
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    engine::QuoteTemplate m_design;
    bool m_selected;
};

/** The dialog "Choose the quote design": the six tiles in a wrapping row, `current` selected; a tap
 *  answers with that design. Nothing when dismissed. */
QCoro::Task<std::optional<engine::QuoteTemplate>> pickTemplate(QWidget *context,
                                                               engine::QuoteTemplate current);

} // namespace mirovel::features::quotes
