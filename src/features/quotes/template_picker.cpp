/*
 * Lets the user choose a quote design from painted tiles in a dialog. The coroutine builds one
 * tile per design, shows them and waits; a click closes the dialog with the design's integer
 * value, which is turned back into a design for the caller. Each tile paints a small schematic
 * page and takes its name and description from tables indexed by that same integer. Colours and
 * words are looked up at paint time, so a tile stores just its design and whether it is selected.
 */
#include "features/quotes/template_picker.h"

#include "features/quotes/quotes_texts.h"
#include "l10n/strings.h"
#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/kit_paint.h"
#include "shared/m_dialog.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace mirovel::features::quotes {

namespace {

using engine::QuoteTemplate;

constexpr int kPad = 10;
constexpr int kPageHeight = 118;
constexpr int kPagePad = 8;
constexpr int kNameHeight = 20;
constexpr int kHintLines = 2;
constexpr int kHintLineHeight = 16;

// The schematic page is painted on white under any theme, so its colours are fixed here instead of
// coming from the theme.
const QColor kInk(0x17, 0x18, 0x1A);
const QColor kTextLine(0xD5, 0xD1, 0xC7);
const QColor kPageRule(0xE0, 0xDC, 0xD3);
const QColor kBoxFill(0xF0, 0xEE, 0xE8);
const QColor kBoxFrame(0x8D, 0x8A, 0x82);

/** Paints the schematic page of `design` inside `page` (the white box's inner area). */
void paintPage(QPainter &p, const QRectF &page, QuoteTemplate design, const QColor &highlight)
{
    qreal y = page.top();
    // Draws from the left edge at y, then moves y past the bar and the gap below it, so the calls
    // must run from top to bottom.
    const auto bar = [&](qreal width, qreal height, const QColor &color, qreal below = 3) {
        p.fillRect(QRectF(page.left(), y, width, height), color);
        y += height + below;
    };
    switch (design) {
    case QuoteTemplate::klasik:
        bar(page.width(), 12, kInk, 6);
        break;
    case QuoteTemplate::modern:
        bar(page.width(), 12, highlight, 6);
        break;
    default:
        bar(40, 4, kInk);
        // Adds 2 to the bar's default gap of 3, so the rule starts 4 + 3 + 2 = 9 below the top of
        // the page.
        y += 2;
        bar(page.width(), 1.2, design == QuoteTemplate::minimal ? kTextLine : highlight, 6);
        break;
    }
    // Draws a framed box with two text lines beside it and advances y by the box's height plus 4.
    // Three rows of 16 take 60, two of 28 take 64.
    const auto row = [&](QSizeF box, qreal line1, qreal line2) {
        const QRectF drawing(page.left(), y, box.width(), box.height());
        p.setPen(QPen(kBoxFrame, 0.8));
        p.setBrush(kBoxFill);
        p.drawRect(drawing);
        const qreal x = drawing.right() + 5;
        p.fillRect(QRectF(x, y, line1, 3), kTextLine);
        p.fillRect(QRectF(x, y + 6, line2, 3), kTextLine);
        y += box.height() + 4;
    };
    if (design == QuoteTemplate::kompakt) {
        for (int i = 0; i < 6; ++i)
            bar(i % 2 == 0 ? 100 : 80, 3, kTextLine);
    } else if (design == QuoteTemplate::katalog) {
        for (int i = 0; i < 2; ++i)
            row(QSizeF(34, 28), 34, 26);
    } else {
        for (int i = 0; i < 3; ++i)
            row(QSizeF(18, 16), 44, 30);
    }
    // The total block hangs from the bottom right corner and not from y, so it stays put however
    // much the rows above take up. The tallest content, the katalog's, ends about 80 down an inner
    // page of 102, and this block starts at 94.
    p.fillRect(QRectF(page.right() - 44, page.bottom() - 8, 44, 8),
               design == QuoteTemplate::modern ? highlight : kInk);
}

// Looks up the design's row by its integer value, so the rows of each table must stand in the
// order of those values. The array type fixes the size at six designs of three texts; a new design
// needs a row in both tables and a larger size here.
QString pick(const l10n::S &s, QuoteTemplate design, const char *const (&words)[6][3])
{
    const auto &w = words[int(design)];
    return s.t(QString::fromUtf8(w[0]), QString::fromUtf8(w[1]), QString::fromUtf8(w[2]));
}

} // namespace

QString templateName(const l10n::S &s, QuoteTemplate design)
{
    static const char *const words[6][3] = {
        {"Plan", "Plan", "Plan"},
        {"Klasik", "Classic", "Klasik"},
        {"Modern", "Modern", "Modern"},
        {"Minimal", "Minimal", "Minimal"},
        {"Katalog", "Catalogue", "Katalog"},
        {"Kompakt", "Compact", "Kompakt"},
    };
    return pick(s, design, words);
}

QString templateHint(const l10n::S &s, QuoteTemplate design)
{
    static const char *const words[6][3] = {
        {"Teknik, me vijë në ngjyrën e markës", "Technical, with a brand-colour rule",
         "Tehnički, sa linijom u boji brenda"},
        {"Kokë e zezë, tabelë e qartë", "Black header, clear table", "Crno zaglavlje, jasna tabela"},
        {"Kokë dhe total në ngjyrën tuaj", "Header and total in your colour",
         "Zaglavlje i ukupno u vašoj boji"},
        {"I pastër, pa ngjyra", "Clean, no colour", "Čist, bez boja"},
        {"Vizatime të mëdha, një kartë për pozicion", "Large drawings, one card per position",
         "Veliki crteži, kartica po poziciji"},
        {"Pa vizatime, shumë pozicione në një faqe", "No drawings, many positions per page",
         "Bez crteža, mnogo pozicija po strani"},
    };
    return pick(s, design, words);
}

TemplateTile::TemplateTile(QuoteTemplate design, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_design(design), m_selected(selected)
{
    setObjectName(QStringLiteral("templateTile_") + QString::fromUtf8(design.name()));
    setCursor(Qt::PointingHandCursor);
    // The tile has a fixed size, which the flow layout cannot stretch; the painting below relies
    // on the same constants.
    setFixedSize(sizeHint());
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

QSize TemplateTile::sizeHint() const
{
    // The height adds up to 10 + 118 + 8 + 20 + 2 * 16 + 10 = 198. The 8 is the gap between page
    // and name, and paintEvent uses the same figure.
    return QSize(kWidth, kPad + kPageHeight + 8 + kNameHeight + kHintLines * kHintLineHeight + kPad);
}

void TemplateTile::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    const l10n::S &s = l10n::StringsScope::instance().s();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal frame = m_selected ? 1.6 : 1;
    // A pen paints half its width on either side of the path. Insetting by half, 0.8 for the
    // selected frame of 1.6, keeps the whole stroke inside the widget.
    const QRectF card = QRectF(rect()).adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2);
    p.setPen(QPen(m_selected ? c.accent : c.line, frame));
    p.setBrush(c.surface);
    p.drawRoundedRect(card, 10, 10);

    const QRectF page(kPad, kPad, width() - 2 * kPad, kPageHeight);
    p.setPen(QPen(kPageRule, 1));
    p.setBrush(Qt::white);
    // The half pixel puts the 1 px frame on whole pixels, so smoothing does not blur it over two.
    p.drawRect(page.adjusted(0.5, 0.5, -0.5, -0.5));
    // Smoothing is off for the schematic page so that its thin bars keep hard edges, and is turned
    // on again for what follows.
    p.setRenderHint(QPainter::Antialiasing, false);
    paintPage(p, page.adjusted(kPagePad, kPagePad, -kPagePad, -kPagePad), m_design, c.accent);
    p.setRenderHint(QPainter::Antialiasing);

    qreal y = page.bottom() + 8;
    const qreal textWidth = page.width();
    const theme::MTextStyle nameStyle = theme::MText::weight(theme::MText::body(), 500);
    shared::drawStyledText(p, QRectF(kPad, y, textWidth, kNameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                           templateName(s, m_design), nameStyle, c.ink);
    y += kNameHeight;
    p.setPen(c.ink3);
    p.setFont(theme::MText::bodyS().font());
    p.drawText(QRectF(kPad, y, textWidth, kHintLines * kHintLineHeight),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, templateHint(s, m_design));
}

namespace {

constexpr int kColumns = 3;
constexpr int kTileGap = 12;

/** The picker's tiles, three to a row: the dialog widens to hold them and a scroll bar beside. */
class PickerBody : public QWidget
{
public:
    PickerBody() { setObjectName(QStringLiteral("templatePicker")); }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // The card's inner space of 24 on each side, and room for a scroll bar on a short window.
        constexpr int kCardPadding = 24;
        constexpr int kScrollBar = 8;
        // The dialog is looked up here because the body has no parent when it is constructed. The
        // width comes to 3 * 148 + 2 * 12 + 2 * 24 + 8 = 524.
        if (shared::MDialog *dialog = shared::MDialog::of(this))
            dialog->setCardWidth(kColumns * TemplateTile::kWidth + (kColumns - 1) * kTileGap +
                                 2 * kCardPadding + kScrollBar);
    }
};

} // namespace

QCoro::Task<std::optional<QuoteTemplate>> pickTemplate(QWidget *context, QuoteTemplate current)
{
    const l10n::S &s = l10n::StringsScope::instance().s();
    auto *body = new PickerBody;
    auto *flow = new shared::FlowLayout(kTileGap, kTileGap, false, body);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QuoteTemplate design : QuoteTemplate::all()) {
        auto *tile = new TemplateTile(design, design == current, body);
        flow->addWidget(tile);
        QObject::connect(tile, &QAbstractButton::clicked, tile, [tile, design] {
            // The dialog is looked up at the click, as it does not exist yet when the tiles are
            // made. Its answer is an int, so the design travels as its integer value.
            if (shared::MDialog *dialog = shared::MDialog::of(tile))
                dialog->closeWith(int(design));
        });
    }
    const std::optional<int> chosen =
        co_await shared::showMDialog<int>(context, body, texts::chooseDesign(s));
    // A dialog closed without a choice gives no value, which the caller can tell apart from
    // choosing the current design again.
    if (!chosen)
        co_return std::nullopt;
    co_return QuoteTemplate(QuoteTemplate::Value(*chosen));
}

} // namespace mirovel::features::quotes
