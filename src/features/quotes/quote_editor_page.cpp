/*
 * Draws one quote as an editable page and turns what the user does there into changes of it. The
 * page reads the quote from a QuoteDocument it owns, and a change comes back in a circle: a
 * control calls the document, which writes and loads again, and its `changed` signal reaches
 * documentChanged(), which redraws the part concerned. Widgets are made once without words by
 * build(), get their words from setTexts() at the start and at a language change, and are filled
 * from the quote by refresh() and its parts. Actions that need an answer are coroutines: they open
 * a dialog, test after the wait that the page still exists, and only then call the document.
 */
#include "features/quotes/quote_editor_page.h"

#include "app/push.h"
#include "catalog/catalog.h"
#include "data/repo.h"
#include "data/row_reading.h"
#include "domain_widgets/customer_choice.h"
#include "domain_widgets/price_dialog.h"
#include "domain_widgets/quote_chip.h"
#include "drawing/image_bytes.h"
#include "features/quotes/commit_text.h"
#include "features/quotes/glass_position.h"
#include "features/quotes/position_row.h"
#include "features/quotes/positions.h"
#include "features/quotes/quote_actions.h"
#include "features/quotes/quote_cost.h"
#include "features/quotes/quote_language.h"
#include "features/quotes/quotes_texts.h"
#include "features/quotes/services_block.h"
#include "features/quotes/template_picker.h"
#include "features/shell/navigator.h"
#include "l10n/formats.h"
#include "l10n/lang.h"
#include "l10n/printed_names.h"
#include "l10n/strings_scope.h"
#include "shared/counting_text.h"
#include "shared/flow_layout.h"
#include "shared/formats.h"
#include "shared/keep_place.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_chip.h"
#include "shared/m_label.h"
#include "shared/m_switch.h"
#include "shared/mm_field.h"
#include "shared/name_dialog.h"
#include "shared/overline.h"
#include "shared/page.h"
#include "shared/scroll_column.h"
#include "shared/spinner.h"
#include "shared/toast.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>

namespace mirovel::features::quotes {

namespace {

using theme::ColorRole;
using theme::MText;

constexpr int kTotalsWidth = 360;
// The subtotal's label takes this as a minimum, while the discount and VAT labels are fixed to it,
// so the field and the switch beside them keep their place when an amount grows or goes blank.
constexpr int kAmountWidth = 110;

// Looked up at each call and not kept by the page, so whatever is drawn after a language change
// gets the new words.
const l10n::S &strings()
{
    return l10n::StringsScope::instance().s();
}

/** The number of positions a sketch reading found: the length of its result's `positions`, 0 for
 *  a reading of any other shape. */
int sketchPositions(const Json &reading)
{
    // Each level is checked before the next one is entered, so a reading that is no object, has no
    // `result` or holds something other than a list under `positions` counts as 0 and its banner
    // can still be drawn.
    if (!reading.is_object())
        return 0;
    const auto result = reading.find("result");
    if (result == reading.end() || !result->is_object())
        return 0;
    const auto positions = result->find("positions");
    return positions != result->end() && positions->is_array() ? int(positions->size()) : 0;
}

/** The thin bar under the header while a change runs. */
class BusyBar : public QWidget
{
public:
    explicit BusyBar(QWidget *parent) : QWidget(parent) { setFixedHeight(2); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The colour is read at each paint and not stored, so a repaint always uses the theme of
        // now. The temporary painter ends with the statement, before the paint event returns.
        QPainter(this).fillRect(rect(), theme::Theme::colors().accent);
    }
};

/** The VAT line's label: the rate or "Without VAT", with a small pencil when it can be changed. */
class VatLabel : public QAbstractButton
{
public:
    explicit VatLabel(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        // paintEvent() reads its colours from the theme, so a theme change needs no more than a
        // repaint.
        connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    }
    void setPencil(bool pencil)
    {
        m_pencil = pencil;
        // The pencil is part of sizeHint(), so the layout has to ask for the size again; a repaint
        // alone would leave the old width.
        updateGeometry();
        update();
    }
    bool hasPencil() const { return m_pencil; }
    QSize sizeHint() const override
    {
        // The 20 px are the 6 px gap and the 14 px icon of paintEvent(). A text 80 px wide asks
        // for 100 px with the pencil and 80 px without.
        return QSize(int(shared::textAdvance(MText::body(), text())) + (m_pencil ? 20 : 0), 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &c = theme::Theme::colors();
        QPainter p(this);
        // Measured from the text and capped at the widget's width. The row stretches this label,
        // so the pencil has to be placed behind the words and not at the widget's right edge.
        const qreal textWidth = std::min<qreal>(width(), shared::textAdvance(MText::body(), text()));
        shared::drawStyledText(p, QRectF(0, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                               text(), MText::body(), c.ink2);
        if (m_pencil) {
            const QPixmap pencil =
                shared::tintedIcon(shared::kitIcon(shared::KitIcon::pencil), 14, c.ink3, devicePixelRatioF());
            p.drawPixmap(QPointF(textWidth + 6, (height() - 14) / 2.0), pencil);
        }
    }

private:
    bool m_pencil = true;
};

/** The pencil before the final total: the total can be changed by a tap. */
class TotalPencil : public QWidget
{
public:
    explicit TotalPencil(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(20, 28);
        connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QPixmap pencil = shared::tintedIcon(shared::kitIcon(shared::KitIcon::pencil), 14,
                                                  theme::Theme::colors().ink3, devicePixelRatioF());
        p.drawPixmap(QPointF(0, (height() - 14) / 2.0), pencil);
    }
};

/** The customer's signature on a small white card, or nothing when its bytes hold no readable
 *  picture. */
class SignatureBox : public QWidget
{
public:
    // Expects a picture that can be drawn; readSignature() has already turned missing, empty and
    // unreadable bytes into no picture, and no box is made then.
    SignatureBox(QImage image, QWidget *parent) : QWidget(parent), m_image(std::move(image))
    {
        setFixedSize(120, 48);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(box, Qt::white);
        const QRectF inner = QRectF(rect()).adjusted(4, 4, -4, -4);
        // The picture keeps its proportions inside the 112 by 40 px left by the 4 px margins. One
        // of 480 by 120 becomes 112 by 28 and, being centred, leaves 6 px free above and below it
        // within that area.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(inner.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted),
                    m_image);
    }

private:
    QImage m_image;
};

// Gives no value for bytes that are absent, empty or cannot be decoded within the bounds, so the
// caller has one test for whether there is a signature to show.
std::optional<QImage> readSignature(const std::optional<QByteArray> &bytes)
{
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    // The bounds go to the decoder together with the bytes. Side and area are separate limits:
    // 4000 by 4000 keeps to the side limit but has 16 million pixels, four times the area allowed.
    // The box draws at most 112 px wide, so a long side of 480 still leaves detail for dense
    // screens.
    drawing::ImageBounds bounds;
    bounds.maxSide = 4000;
    bounds.maxPixels = 4'000'000;
    bounds.fitLongSide = 480;
    bounds.formats = {"png", "jpeg", "jpg", "webp"};
    const std::optional<drawing::DecodedImage> decoded = drawing::decodeImage(*bytes, bounds);
    if (!decoded || decoded->image.isNull())
        return std::nullopt;
    return decoded->image;
}

// Empties a layout that is filled anew at each redraw, such as the signature's holder and the
// sketch banners, and hands back the same layout, which itself stays in place.
QLayout *clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Taking an item out of a layout does not delete its widget. deleteLater() puts that off
        // to the event loop, so a redraw that starts inside a signal of such a widget does not
        // destroy it in the middle of its own call.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        else if (QLayout *inner = item->layout())
            delete clearLayout(inner);
        delete item;
    }
    return layout;
}

} // namespace

// Puts a caption above any value widget and becomes that widget's owner. The caption stays empty
// until setLabel(), which setTexts() calls again at each language change.
HeaderField::HeaderField(const QString &name, QWidget *value, QWidget *parent)
    : QWidget(parent), m_value(value)
{
    setObjectName(name);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label = new shared::MLabel(MText::overline(), ColorRole::ink3, this);
    column->addWidget(m_label);
    // buildFields() makes the values without a parent; from here on they live and die with the
    // field.
    value->setParent(this);
    column->addWidget(value, 0, Qt::AlignLeft);
}

void HeaderField::setLabel(const QString &label)
{
    // Upper-cased here, so callers pass the word as the language writes it.
    m_label->setText(label.toUpper());
}

FieldValueButton::FieldValueButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // The height is fixed, but the width may shrink below the hint down to minimumSizeHint(); the
    // text is then cut with an ellipsis.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

// Sets text, ink and arrow in one go. Text and arrow both enter sizeHint(), so the geometry is
// renewed as well as the picture; `accent` only changes the ink.
void FieldValueButton::setLook(const QString &text, bool accent, bool arrow)
{
    setText(text);
    m_accent = accent;
    m_arrow = arrow;
    updateGeometry();
    update();
}

QSize FieldValueButton::sizeHint() const
{
    // Rounded up so that a fraction of a pixel does not cut the text. The 22 px make room for the
    // arrow, which starts 8 px behind the text and is 8 px wide: a text of 100.3 px with an arrow
    // asks for 101 + 22 = 123 px.
    return QSize(int(std::ceil(shared::textAdvance(MText::headingS(), text()))) + (m_arrow ? 22 : 2),
                 int(std::ceil(MText::headingS().lineHeight())) + 4);
}

// Room for about four average characters and the arrow, but never more than the full text needs.
// With characters of 9 px and an arrow the minimum is 36 + 22 = 58 px, while a text of 20 px keeps
// its own 42 px.
QSize FieldValueButton::minimumSizeHint() const
{
    const int few = QFontMetrics(MText::headingS().font()).averageCharWidth() * 4;
    return {std::min(sizeHint().width(), few + (m_arrow ? 22 : 2)), sizeHint().height()};
}

// The text as it fits the present width, cut at the right. event() and paintEvent() both use it,
// so the tooltip appears exactly when the drawn text is shortened. The lower limit of 0 covers a
// button narrower than its arrow, and the half pixel lets a button at its exact hint show the
// whole text in spite of rounding.
QString FieldValueButton::shownText() const
{
    return QFontMetricsF(MText::headingS().font())
        .elidedText(text(), Qt::ElideRight, std::max(0, width() - (m_arrow ? 22 : 2)) + 0.5);
}

bool FieldValueButton::event(QEvent *event)
{
    // Only a shortened text gets a tooltip, holding the full one; a text shown whole leaves the
    // event to the base class.
    if (event->type() == QEvent::ToolTip && shownText() != text()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), shared::plainToolTip(text()), this);
        return true;
    }
    return QAbstractButton::event(event);
}

void FieldValueButton::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Disabled wins over accent: a button that cannot be used looks the same whether or not it
    // invites a choice.
    const QColor ink = !isEnabled() ? c.ink3 : (m_accent ? c.accentInk : c.ink);
    const QString shown = shownText();
    const qreal textWidth =
        std::min<qreal>(width() - (m_arrow ? 22 : 0), shared::textAdvance(MText::headingS(), shown));
    shared::drawStyledText(p, QRectF(0, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, shown,
                           MText::headingS(), ink);
    if (m_arrow) {
        // A small down arrow 6 px behind the text.
        const qreal x = textWidth + 8;
        // The arrow is 4 px high, so it starts 2 px above the middle: in a button 28 px high it
        // runs from 12 to 16.
        const qreal y = height() / 2.0 - 2;
        QPainterPath arrow;
        arrow.moveTo(x, y);
        arrow.lineTo(x + 4, y + 4);
        arrow.lineTo(x + 8, y);
        p.setPen(QPen(c.ink3, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(arrow);
    }
}

// The order of the steps matters. Notice and questions are set before anything can need them, the
// widgets exist before `changed` is connected because its handler writes to them, and the loads
// start last, so a signal sent at once finds the page complete. Until then showState() shows the
// spinner.
QuoteEditorPage::QuoteEditorPage(data::Repo &repo, const app::Company &company,
                                 std::shared_ptr<const catalog::Catalog> catalog, shell::Navigator &navigator,
                                 QString quoteId, QWidget *parent)
    : QWidget(parent), m_repo(repo), m_navigator(navigator),
      m_document(
          std::make_unique<QuoteDocument>(repo, company, std::move(catalog), navigator, std::move(quoteId)))
{
    setObjectName(QStringLiteral("quoteEditor"));
    m_document->setNotice([this](const QString &text, bool error) { shared::showMToast(this, text, error); });
    m_document->setQuestions(this);
    build();
    connect(m_document.get(), &QuoteDocument::changed, this, &QuoteEditorPage::documentChanged);
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &QuoteEditorPage::setTexts);
    setTexts();
    showState();
    // Neither task is awaited: a QCoro task starts running when it is called and goes on after its
    // handle is dropped. The two loads are independent, and what they bring arrives through
    // `changed`.
    m_document->load();
    m_document->loadCompany();
}

QuoteEditorPage::~QuoteEditorPage() = default;

const QString &QuoteEditorPage::quoteId() const
{
    return m_document->quoteId();
}

const std::optional<data::QuoteRow> &QuoteEditorPage::quote() const
{
    return m_document->quote();
}

const std::vector<data::QuoteItem> &QuoteEditorPage::items() const
{
    return m_document->items();
}

bool QuoteEditorPage::isLoading() const
{
    return m_document->isLoading();
}

bool QuoteEditorPage::isBusy() const
{
    return m_document->isBusy();
}

int QuoteEditorPage::queuedChanges() const
{
    return m_document->queuedChanges();
}

QuoteCost QuoteEditorPage::quoteCost() const
{
    return m_document->quoteCost();
}

bool QuoteEditorPage::readOnly() const
{
    return m_document->readOnly();
}

// The outcome is told through `changed` and not by the task, so callers that only want a fresh
// quote, such as the retry button, drop the task.
QCoro::Task<> QuoteEditorPage::load()
{
    return m_document->load();
}

void QuoteEditorPage::run(std::function<QCoro::Task<>()> write, QString done)
{
    m_document->run(std::move(write), std::move(done));
}

// Reloads the quote when a notification about it arrives and again when the user opens it. Several
// may come close together; the document drops the answer of a load that a newer one has overtaken.
void QuoteEditorPage::followNotifications(app::Push &push)
{
    const auto reloadIfOurs = [this](const app::AppNotification &notification) {
        // The push channel carries the notifications of other quotes too, so only those with this
        // page's id cause a load.
        if (notification.quoteId() == quoteId())
            load();
    };
    connect(&push, &app::Push::incoming, this, reloadIfOurs);
    connect(&push, &app::Push::opened, this, reloadIfOurs);
}

void QuoteEditorPage::setCatalog(std::shared_ptr<const catalog::Catalog> catalog)
{
    // The document counts the new catalogue and answers with the `catalog` part. That count is in
    // every row's key, so refreshPositions() then builds all rows anew even though no position
    // changed.
    m_document->setCatalog(std::move(catalog));
}

// Redraws as little as the part needs: only a newly loaded quote redraws everything. The switch
// names every part and has no default, so a compiler that warns about missing enum cases points
// here when a part is added.
void QuoteEditorPage::documentChanged(QuoteDocument::Part part)
{
    switch (part) {
    case QuoteDocument::Part::quote:
        // The content page comes to the front first: refreshCost() sets its figure only while the
        // cost line is visible, and that needs its page to be shown.
        showState();
        refresh();
        break;
    case QuoteDocument::Part::failure:
        // Read without a test, since the document sends this part only when it holds a failure
        // text. The words are set before showState() brings their page to the front.
        m_errorText->setText(*m_document->error());
        showState();
        break;
    case QuoteDocument::Part::loadEnded:
        // Sent after a failed load as well as a good one, so `loaded` says that a load is over and
        // not that a quote is there.
        emit loaded();
        break;
    case QuoteDocument::Part::costs:
        refreshCost();
        break;
    case QuoteDocument::Part::sketchReads:
        refreshBanners();
        break;
    case QuoteDocument::Part::busy:
        refreshBusy();
        break;
    case QuoteDocument::Part::catalog:
        // Without a quote there are no rows to redraw; the first refresh() will build them with
        // the catalogue installed by then.
        if (quote())
            refreshPositions();
        break;
    case QuoteDocument::Part::changeEnded:
        // Nothing to draw here: what a change did to the page comes with the parts of its reload,
        // and its end with `busy`.
        break;
    case QuoteDocument::Part::earlierAcceptance:
        // refreshAnswer() reads the quote without a test, so the test has to be made here.
        if (quote())
            refreshAnswer();
        break;
    case QuoteDocument::Part::changeKept:
        // What the user typed or switched goes back to what is stored.
        if (quote()) {
            // A click has already flipped the VAT switch by itself, although nothing was written;
            // drawing the totals sets it back by the stored rate.
            refreshTotals();
            // By now refreshTotals() has put the stored discount back in place of the one the
            // field's own handler had set.
            m_discountField->revert();
            m_services->restore();
            // The texts as stored, in fields of their own again.
            m_introKey.clear();
            // The stored texts did not change, so the old keys would still match and the fields
            // would stay with what was typed. Real keys begin with "intro-" or "notes-", so an
            // empty one matches none and forces new fields.
            m_notesKey.clear();
            refreshTextFields();
        }
        break;
    }
}

// Layout: the page's parts from top to bottom, each built once; refresh() fills them.

void QuoteEditorPage::build()
{
    m_stack = new QStackedLayout(this);
    buildStates();
    m_content = new QWidget(this);
    auto *page = new QVBoxLayout(m_content);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    buildHeader(page);
    auto *scroll = new shared::ScrollColumn(m_content);
    page->addWidget(scroll, 1);
    // The build functions below append to this column, so it has to be set before them, and the
    // order of their calls is the order on the page.
    m_column = scroll->column();
    m_column->setContentsMargins(24, 16, 24, 24);
    m_column->setSpacing(0);
    QWidget *body = scroll->content();
    buildFields(body);
    buildAnswerBanner(body);
    buildSketchBanners(body);
    buildPositions(body);
    buildTexts(body);
    buildServices(body);
    buildTotals(body);
    m_column->addStretch(1);
    // Added last: a stacked layout shows the first page it is given, here the spinner, until
    // showState() chooses.
    m_stack->addWidget(m_content);
}

/** The spinner while the first load runs and the failure text with its retry. */
void QuoteEditorPage::buildStates()
{
    m_spinnerPage = new QWidget(this);
    auto *spinnerColumn = new QVBoxLayout(m_spinnerPage);
    auto *spinner = new shared::Spinner(18, 1.5, ColorRole::ink3, m_spinnerPage);
    spinner->setObjectName(QStringLiteral("editorSpinner"));
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_spinnerPage);

    m_errorPage = new QWidget(this);
    m_errorPage->setObjectName(QStringLiteral("editorError"));
    auto *errorColumn = new QVBoxLayout(m_errorPage);
    errorColumn->addStretch(1);
    m_errorText = new shared::MLabel(MText::bodyS(), ColorRole::danger, m_errorPage);
    m_errorText->setObjectName(QStringLiteral("editorErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    errorColumn->addWidget(m_errorText);
    m_retry = new shared::MButton(QString(), shared::MButtonKind::secondary, m_errorPage);
    m_retry->setObjectName(QStringLiteral("editorRetry"));
    m_retry->setIcon(shared::kitIcon(shared::KitIcon::refresh));
    errorColumn->addSpacing(12);
    errorColumn->addWidget(m_retry, 0, Qt::AlignCenter);
    errorColumn->addStretch(1);
    m_stack->addWidget(m_errorPage);
    connect(m_retry, &QAbstractButton::clicked, this, [this] { load(); });
}

/** The page header with its back button and actions, and the busy line under it. */
void QuoteEditorPage::buildHeader(QVBoxLayout *page)
{
    m_header = new shared::PageHeader(QString(), m_content);
    m_header->setObjectName(QStringLiteral("editorHeader"));
    auto *back = new shared::MButton(QString(), shared::MButtonKind::ghost);
    back->setObjectName(QStringLiteral("editorBack"));
    back->setIcon(shared::kitIcon(shared::KitIcon::back));
    m_header->setLeading(back);
    connect(back, &QAbstractButton::clicked, this, [this] { m_navigator.closeQuote(); });
    buildHeaderActions();
    page->addWidget(m_header);
    m_busyBar = new BusyBar(m_content);
    m_busyBar->setObjectName(QStringLiteral("editorBusy"));
    // Its track stays when it hides: coming and going with every change, it never moves the page.
    shared::keepPlaceWhenHidden(m_busyBar);
    m_busyBar->hide();
    page->addWidget(m_busyBar);
}

/** The header's actions, left to right; quote_rules says when each is there and enabled. */
void QuoteEditorPage::buildHeaderActions()
{
    // Makes a button and appends it to the header, so the order of the calls below is the order on
    // screen. The words come later from setTexts(), visibility and state from refreshEnabled().
    const auto headerAction = [this](const char *name, shared::MButtonKind kind) {
        auto *button = new shared::MButton(QString(), kind);
        button->setObjectName(QString::fromLatin1(name));
        m_header->addAction(button);
        return button;
    };
    m_previewButton = headerAction("previewButton", shared::MButtonKind::secondary);
    m_previewButton->setIcon(quoteActionIcon(QuoteControl::preview));
    m_pdfButton = headerAction("pdfButton", shared::MButtonKind::secondary);
    m_pdfButton->setIcon(shared::kitIcon(shared::KitIcon::document));
    m_sketchesButton = headerAction("sketchesButton", shared::MButtonKind::secondary);
    m_costButton = headerAction("costButton", shared::MButtonKind::secondary);
    m_emailButton = headerAction("emailButton", shared::MButtonKind::secondary);
    m_emailButton->setIcon(quoteActionIcon(QuoteControl::email));
    m_markSentButton = headerAction("markSentButton", shared::MButtonKind::secondary);
    m_markAcceptedButton = headerAction("markAcceptedButton", shared::MButtonKind::secondary);
    m_markAcceptedButton->setIcon(shared::kitIcon(shared::KitIcon::check));
    m_productionButton = headerAction("productionButton", shared::MButtonKind::accent);
    connect(m_previewButton, &QAbstractButton::clicked, this, [this] { pdf(true); });
    connect(m_pdfButton, &QAbstractButton::clicked, this, [this] { pdf(); });
    connect(m_sketchesButton, &QAbstractButton::clicked, this, [this] { sketches(); });
    // Only reads what is loaded: a running change does not stop it.
    connect(m_costButton, &QAbstractButton::clicked, this, [this] { showCost(); });
    connect(m_emailButton, &QAbstractButton::clicked, this, [this] { email(); });
    connect(m_markSentButton, &QAbstractButton::clicked, this, [this] {
        // Checked again at the click, for the facts of now: the button only shows the rule as it
        // stood at the last refreshEnabled(). For the PDF, the mail and the production order the
        // document makes this check itself, so their handlers have none.
        if (m_document->control(QuoteControl::markSent).enabled)
            m_document->setStatus(QStringLiteral("sent"));
    });
    connect(m_markAcceptedButton, &QAbstractButton::clicked, this, [this] {
        if (m_document->control(QuoteControl::markAccepted).enabled)
            m_document->setStatus(QStringLiteral("accepted"));
    });
    connect(m_productionButton, &QAbstractButton::clicked, this, [this] { toProduction(); });
}

/** A. The header fields: customer, status, validity, PDF design, language and the customer link. */
void QuoteEditorPage::buildFields(QWidget *body)
{
    auto *fields = new QWidget(body);
    auto *flow = new shared::FlowLayout(24, 16, false, fields);
    // The value widgets are made without a parent because the HeaderField around each one takes it
    // over.
    m_customerValue = new FieldValueButton;
    m_customerValue->setObjectName(QStringLiteral("customerValue"));
    m_customerField = new HeaderField(QStringLiteral("customerField"), m_customerValue, fields);
    m_statusChip = new shared::MChip(QString(), ColorRole::ink2, ColorRole::sunken);
    m_statusChip->setObjectName(QStringLiteral("statusChip"));
    m_statusField = new HeaderField(QStringLiteral("statusField"), m_statusChip, fields);
    m_validValue = new shared::MLabel(MText::num(), ColorRole::ink);
    m_validValue->setObjectName(QStringLiteral("validValue"));
    m_validField = new HeaderField(QStringLiteral("validField"), m_validValue, fields);
    m_designValue = new FieldValueButton;
    m_designValue->setObjectName(QStringLiteral("designValue"));
    m_designField = new HeaderField(QStringLiteral("designField"), m_designValue, fields);
    m_languageValue = new FieldValueButton;
    m_languageValue->setObjectName(QStringLiteral("languageValue"));
    m_languageField = new HeaderField(QStringLiteral("languageField"), m_languageValue, fields);
    // Offered once the quote went out; always enabled.
    m_linkButton = new shared::MButton(QString(), shared::MButtonKind::ghost, fields);
    m_linkButton->setObjectName(QStringLiteral("customerLink"));
    m_linkButton->setIcon(quoteActionIcon(QuoteControl::customerLink));
    connect(m_linkButton, &QAbstractButton::clicked, this, [this] { copyCustomerLink(); });
    // The casts give the braced list one element type, without which the loop would not compile.
    // The list is in reading order, which the flow layout keeps when it wraps.
    for (QWidget *field : {static_cast<QWidget *>(m_customerField), static_cast<QWidget *>(m_statusField),
                           static_cast<QWidget *>(m_validField), static_cast<QWidget *>(m_designField),
                           static_cast<QWidget *>(m_languageField), static_cast<QWidget *>(m_linkButton)})
        flow->addWidget(field);
    m_column->addWidget(fields);
    m_languageMenu = new QMenu(this);
    m_languageMenu->setObjectName(QStringLiteral("languageMenu"));
    connect(m_designValue, &QAbstractButton::clicked, this, [this] { chooseTemplate(); });
    // Live while a change runs: the new customer waits for it in the queue.
    connect(m_customerValue, &QAbstractButton::clicked, this, [this] { changeCustomer(); });
    connect(m_languageValue, &QAbstractButton::clicked, this, [this] {
        // Opens at the button's lower left corner. popup() returns at once, so no nested event
        // loop runs while the menu is open; its entries come from setTexts().
        m_languageMenu->popup(m_languageValue->mapToGlobal(QPoint(0, m_languageValue->height())));
    });
}

/** B. The customer's online answer: a card with its text and the signature. */
void QuoteEditorPage::buildAnswerBanner(QWidget *body)
{
    m_answerBanner = new QWidget(body);
    m_answerBanner->setObjectName(QStringLiteral("answerBanner"));
    auto *answerWrap = new QVBoxLayout(m_answerBanner);
    // The gap above the card belongs to the banner and not to the page's column, so it goes away
    // together with a hidden banner. The sketch banners carry their gap the same way.
    answerWrap->setContentsMargins(0, 16, 0, 0);
    auto *answerCard = new shared::MCard(m_answerBanner);
    // refreshAnswer() finds the card by this name and uses it without a test, so the two have to
    // change together.
    answerCard->setObjectName(QStringLiteral("answerCard"));
    answerCard->setRadius(10);
    answerWrap->addWidget(answerCard);
    auto *answerRow = new QHBoxLayout(answerCard);
    answerRow->setContentsMargins(16, 16, 16, 16);
    answerRow->setSpacing(12);
    m_answerIcon = new shared::MLabel(MText::body(), ColorRole::success, answerCard);
    m_answerIcon->setFixedSize(20, 20);
    answerRow->addWidget(m_answerIcon, 0, Qt::AlignTop);
    m_answerText = new shared::MLabel(MText::body(), ColorRole::ink, answerCard);
    m_answerText->setObjectName(QStringLiteral("answerText"));
    m_answerText->setWordWrap(true);
    answerRow->addWidget(m_answerText, 1);
    m_answerSignature = new QWidget(answerCard);
    m_answerSignature->setObjectName(QStringLiteral("answerSignature"));
    // The signature has a holder with its own layout, so refreshAnswer() can empty and refill it
    // without touching the icon and the text beside it.
    m_answerSignature->setLayout(new QVBoxLayout);
    m_answerSignature->layout()->setContentsMargins(0, 0, 0, 0);
    answerRow->addWidget(m_answerSignature);
    m_column->addWidget(m_answerBanner);
}

/** C. The open sketch readings, one banner each. */
void QuoteEditorPage::buildSketchBanners(QWidget *body)
{
    m_sketchBanners = new QWidget(body);
    m_sketchLayout = new QVBoxLayout(m_sketchBanners);
    m_sketchLayout->setContentsMargins(0, 24, 0, 0);
    m_sketchLayout->setSpacing(12);
    m_column->addWidget(m_sketchBanners);
}

/** D. The positions: the caption with its adding buttons and the card of rows. */
void QuoteEditorPage::buildPositions(QWidget *body)
{
    m_column->addSpacing(24);
    m_positionsCaption = new shared::Overline(QString(), body);
    m_positionsCaption->setObjectName(QStringLiteral("positionsCaption"));
    auto *adds = new QWidget;
    auto *addsRow = new QHBoxLayout(adds);
    addsRow->setContentsMargins(0, 0, 0, 0);
    addsRow->setSpacing(8);
    m_fromPhoto = new shared::MButton(QString(), shared::MButtonKind::secondary, adds);
    m_fromPhoto->setObjectName(QStringLiteral("fromPhoto"));
    m_fromPhoto->setIcon(shared::kitIcon(shared::KitIcon::document));
    addsRow->addWidget(m_fromPhoto);
    // One button serves both trades: a glass company's photo goes to glassPhoto(), any other to
    // fromPhoto(). The trade is asked at the click and not when the button is built.
    connect(m_fromPhoto, &QAbstractButton::clicked, this, [this] {
        if (m_document->company().glass())
            glassPhoto();
        else
            fromPhoto();
    });
    m_addPosition = new shared::MButton(QString(), shared::MButtonKind::primary, adds);
    m_addPosition->setObjectName(QStringLiteral("addPosition"));
    m_addPosition->setIcon(shared::kitIcon(shared::KitIcon::plus));
    addsRow->addWidget(m_addPosition);
    // Both adding buttons are built, and refreshPositions() shows the one that fits the trade, or
    // neither on a converted quote.
    m_addGlass = new shared::MButton(QString(), shared::MButtonKind::primary, adds);
    m_addGlass->setObjectName(QStringLiteral("addGlass"));
    m_addGlass->setIcon(shared::kitIcon(shared::KitIcon::plus));
    addsRow->addWidget(m_addGlass);
    m_positionsCaption->setTrailing(adds);
    connect(m_addPosition, &QAbstractButton::clicked, this, [this] { addPosition(); });
    connect(m_addGlass, &QAbstractButton::clicked, this, [this] { glass(); });
    m_column->addWidget(m_positionsCaption);
    m_column->addSpacing(12);
    auto *card = new shared::MCard(body);
    card->setObjectName(QStringLiteral("positionsCard"));
    card->setRadius(10);
    m_positionsCard = card;
    m_positionsLayout = new QVBoxLayout(card);
    m_positionsLayout->setContentsMargins(0, 0, 0, 0);
    m_positionsLayout->setSpacing(0);
    buildPositionsEmpty(card);
    m_column->addWidget(card);
}

/** What the positions' card shows without positions: a sentence and the first adding button. */
void QuoteEditorPage::buildPositionsEmpty(QWidget *card)
{
    m_positionsEmpty = new QWidget(card);
    m_positionsEmpty->setObjectName(QStringLiteral("positionsEmpty"));
    auto *empty = new QVBoxLayout(m_positionsEmpty);
    empty->setContentsMargins(32, 32, 32, 32);
    empty->setSpacing(16);
    m_positionsEmptyText = new shared::MLabel(MText::body(), ColorRole::ink2, m_positionsEmpty);
    m_positionsEmptyText->setObjectName(QStringLiteral("positionsEmptyText"));
    m_positionsEmptyText->setAlignment(Qt::AlignCenter);
    m_positionsEmptyText->setWordWrap(true);
    empty->addWidget(m_positionsEmptyText);
    // Never disabled: a position added while a change runs waits for it in the queue.
    m_positionsEmptyAdd = new shared::MButton(QString(), shared::MButtonKind::accent, m_positionsEmpty);
    m_positionsEmptyAdd->setObjectName(QStringLiteral("positionsEmptyAdd"));
    empty->addWidget(m_positionsEmptyAdd, 0, Qt::AlignHCenter);
    // Follows the trade as the buttons of the caption do, so the empty card adds the same kind of
    // position as they would.
    connect(m_positionsEmptyAdd, &QAbstractButton::clicked, this, [this] {
        if (m_document->company().glass())
            glass();
        else
            addPosition();
    });
    // Stays in the layout for good as its first entry. refreshPositions() only hides or shows it
    // and puts the rows behind it.
    m_positionsLayout->addWidget(m_positionsEmpty);
}

/** E. The quote texts: the caption with "save as standard", and the two committing fields. */
void QuoteEditorPage::buildTexts(QWidget *body)
{
    m_column->addSpacing(24);
    m_textsCaption = new shared::Overline(QString(), body);
    m_textsCaption->setObjectName(QStringLiteral("textsCaption"));
    // Its words name the quote's language, so refreshTextFields() sets them and not setTexts().
    m_saveStandard = new shared::MButton(QString(), shared::MButtonKind::ghost);
    m_saveStandard->setObjectName(QStringLiteral("saveStandard"));
    m_textsCaption->setTrailing(m_saveStandard);
    connect(m_saveStandard, &QAbstractButton::clicked, this, [this] { m_document->saveStandardTexts(); });
    m_column->addWidget(m_textsCaption);
    auto *texts = new QWidget(body);
    // Left empty here: refreshTextFields() makes the two fields together with their stored text
    // and replaces one whenever that text or the language changes.
    m_textsLayout = new QVBoxLayout(texts);
    m_textsLayout->setContentsMargins(0, 8, 0, 0);
    m_textsLayout->setSpacing(12);
    m_column->addWidget(texts);
}

/** F. The services. */
void QuoteEditorPage::buildServices(QWidget *body)
{
    m_column->addSpacing(24);
    m_services = new ServicesBlock(body);
    // The block sends its complete list of lines and not just the edited one, and that list is
    // stored as it is given.
    connect(m_services, &ServicesBlock::changed, this,
            [this](std::vector<data::QuoteService> lines) { m_document->saveServices(std::move(lines)); });
    m_column->addWidget(m_services);
}

// Makes a right-aligned figure for the totals box, which has to exist already because it is the
// label's parent. The shared minimum width makes the figures of the rows end in one column.
shared::MLabel *QuoteEditorPage::amountLabel(const char *name, ColorRole role)
{
    auto *label = new shared::MLabel(MText::num(), role, m_totals);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(kAmountWidth);
    return label;
}

/** G. The totals, at the right, at most 360 wide: subtotal, discount, VAT, a rule, the total and
 *  the cost line. */
void QuoteEditorPage::buildTotals(QWidget *body)
{
    m_column->addSpacing(24);
    m_totals = new QWidget(body);
    m_totals->setObjectName(QStringLiteral("totalsBox"));
    m_totals->setMaximumWidth(kTotalsWidth);
    auto *totals = new QVBoxLayout(m_totals);
    totals->setContentsMargins(0, 0, 0, 0);
    totals->setSpacing(0);
    auto *subtotalRow = new QHBoxLayout;
    subtotalRow->setContentsMargins(0, 4, 0, 4);
    m_subtotalLabel = new shared::MLabel(MText::body(), ColorRole::ink2, m_totals);
    m_subtotalAmount = amountLabel("subtotalAmount", ColorRole::ink);
    subtotalRow->addWidget(m_subtotalLabel, 1);
    subtotalRow->addWidget(m_subtotalAmount);
    totals->addLayout(subtotalRow);
    buildDiscountRow(totals);
    buildVatRow(totals);

    auto *rule = new QWidget(m_totals);
    rule->setFixedHeight(24);
    rule->setObjectName(QStringLiteral("totalsRule"));
    auto *ruleLayout = new QVBoxLayout(rule);
    // The rule's 24 px are 11 above, 1 for the line and 12 below. A change of one of these numbers
    // needs a change of the fixed height as well.
    ruleLayout->setContentsMargins(0, 11, 0, 12);
    auto *line = new shared::MCard(rule);
    // A card without border or rounding serves as the line because its colour is given as a role
    // and not as a fixed value.
    line->setBackground(ColorRole::lineStrong);
    line->setBorder(ColorRole::lineStrong, 0);
    line->setRadius(0);
    line->setFixedHeight(1);
    ruleLayout->addWidget(line);
    totals->addWidget(rule);

    buildTotalRow(totals);
    totals->addSpacing(12);
    m_costLine = new QuoteCostLine(m_totals);
    connect(m_costLine, &QAbstractButton::clicked, this, [this] { showCost(); });
    totals->addWidget(m_costLine);
    // With an alignment the layout gives the box its own preferred width instead of the whole
    // column, so it stays at the right edge of a wide page.
    m_column->addWidget(m_totals, 0, Qt::AlignRight);
}

void QuoteEditorPage::buildDiscountRow(QVBoxLayout *totals)
{
    auto *discountRow = new QHBoxLayout;
    discountRow->setContentsMargins(0, 4, 0, 4);
    discountRow->setSpacing(8);
    m_discountLabel = new shared::MLabel(MText::body(), ColorRole::ink2, m_totals);
    m_discountField = new shared::MmField(m_totals);
    m_discountField->setObjectName(QStringLiteral("discountField"));
    m_discountField->setDecimals(0);
    // Whole percent from 0 to 50: the decimals set above are 0, so a discount of 12.5 cannot be
    // entered here.
    m_discountField->setRange(0, 50);
    m_discountField->setSuffix(QStringLiteral("%"));
    m_discountField->setFieldWidth(90);
    m_discountAmount = amountLabel("discountAmount", ColorRole::ink2);
    // The amount is blank when there is no discount; at a fixed width the percent field beside it
    // does not move when the text comes or goes.
    m_discountAmount->setFixedWidth(kAmountWidth);
    discountRow->addWidget(m_discountLabel, 1);
    discountRow->addWidget(m_discountField);
    discountRow->addWidget(m_discountAmount);
    totals->addLayout(discountRow);
    connect(m_discountField, &shared::MmField::changed, this, [this](double value) {
        // A converted quote shows its discount read-only; nothing reaches here from it.
        if (readOnly())
            return;
        // The field is given its new figure at once, while the write may still wait in the queue.
        // refreshTotals() later sets what was stored, also when the user kept the customer's
        // acceptance and nothing was written.
        m_discountField->setValue(value);
        m_document->setDiscount(value);
    });
}

void QuoteEditorPage::buildVatRow(QVBoxLayout *totals)
{
    auto *vatRow = new QHBoxLayout;
    vatRow->setContentsMargins(0, 4, 0, 4);
    vatRow->setSpacing(8);
    auto *vatLabel = new VatLabel(m_totals);
    vatLabel->setObjectName(QStringLiteral("vatLabel"));
    // The member has a base type, as VatLabel is known only in this source. refreshTotals() casts
    // it back to set the pencil, so nothing but a VatLabel may be put here.
    m_vatLabel = vatLabel;
    m_vatSwitch = new shared::MSwitch(m_totals);
    m_vatSwitch->setObjectName(QStringLiteral("vatSwitch"));
    m_vatSwitch->setFixedSize(44, 24);
    m_vatAmount = amountLabel("vatAmount", ColorRole::ink);
    m_vatAmount->setFixedWidth(kAmountWidth);
    vatRow->addWidget(m_vatLabel, 1);
    vatRow->addWidget(m_vatSwitch);
    vatRow->addWidget(m_vatAmount);
    totals->addLayout(vatRow);
    connect(m_vatLabel, &QAbstractButton::clicked, this, [this] {
        // editVat() tests for a converted quote itself but not for a running change; that test is
        // made only here.
        if (!readOnly() && !isBusy())
            editVat();
    });
    // Listens to `clicked` and not to `toggled`: refreshTotals() sets the switch by code, which
    // sends `toggled` too, and drawing the stored rate must not write it again.
    connect(m_vatSwitch, &QAbstractButton::clicked, this, [this](bool on) { m_document->switchVat(on); });
}

void QuoteEditorPage::buildTotalRow(QVBoxLayout *totals)
{
    auto *totalRow = new QHBoxLayout;
    m_totalLabel = new shared::MLabel(MText::headingS(), ColorRole::ink, m_totals);
    m_totalValue = new shared::CountingText([](double value) { return shared::euro(value); }, MText::numL(),
                                            ColorRole::ink, m_totals);
    m_totalValue->setObjectName(QStringLiteral("totalValue"));
    // A tap on the total changes it (editTotal); the pencil says it can be changed.
    m_totalValue->installEventFilter(this);
    m_totalPencil = new TotalPencil(m_totals);
    m_totalPencil->setObjectName(QStringLiteral("totalPencil"));
    totalRow->addWidget(m_totalLabel, 1);
    totalRow->addWidget(m_totalPencil);
    totalRow->addWidget(m_totalValue);
    totals->addLayout(totalRow);
}

// Runs once from the constructor, before there is a quote, and again at each language change. It
// sets the words that do not depend on the quote and leaves the others to refresh(), which returns
// at once while no quote is loaded.
void QuoteEditorPage::setTexts()
{
    const l10n::S &s = strings();
    m_retry->setText(texts::retry(s));
    m_customerField->setLabel(s.customer());
    m_statusField->setLabel(s.status());
    m_validField->setLabel(s.validUntil());
    m_designField->setLabel(texts::pdfDesign(s));
    m_languageField->setLabel(texts::quoteLanguage(s));
    m_addPosition->setText(s.addPosition());
    m_addGlass->setText(texts::addGlass(s));
    m_fromPhoto->setText(texts::photoPdf(s));
    m_previewButton->setText(texts::preview(s));
    m_pdfButton->setText(texts::pdf(s));
    m_sketchesButton->setText(texts::sketches(s));
    m_costButton->setText(texts::costButton(s));
    m_emailButton->setText(texts::sendEmail(s));
    m_markSentButton->setText(s.markSent());
    m_markAcceptedButton->setText(s.markAccepted());
    m_productionButton->setText(s.toProduction());
    m_linkButton->setText(s.copyLink());
    m_textsCaption->setText(texts::quoteTexts(s));
    m_subtotalLabel->setText(s.subtotal());
    m_discountLabel->setText(s.discount());
    m_totalLabel->setText(s.total());
    // The entries are named in the language of the screen, so the menu is made anew. clear()
    // deletes the actions the menu owns and their connections with them, so no entry fires twice.
    m_languageMenu->clear();
    for (const LanguageEntry &entry : languageEntries()) {
        QAction *action = m_languageMenu->addAction(entryLabel(s, entry));
        // The entry is copied into the handler, which runs long after the loop variable is gone.
        connect(action, &QAction::triggered, this, [this, entry] { m_document->setLanguage(entry); });
    }
    if (m_document->error())
        m_errorText->setText(*m_document->error());
    // Texts built from the quote follow the language too.
    m_introKey.clear();
    // The fields get their labels only when they are made, so a new language needs new fields even
    // though the stored texts are the same; empty keys bring that about in refresh().
    m_notesKey.clear();
    refresh();
}

bool QuoteEditorPage::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts to the release of the left button on the total only, and consumes it. Whether the
    // total may be changed is not asked here, since editTotal() tests the rule before it opens
    // anything.
    if (watched == m_totalValue && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        editTotal();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Drawing what the document holds.

void QuoteEditorPage::showState()
{
    // A failure comes first, so a failed reload covers a quote that was on screen before.
    // isLoading() is true only until the first load is applied, so later reloads keep the content
    // in view and do not flash the spinner.
    if (m_document->error())
        m_stack->setCurrentWidget(m_errorPage);
    else if (m_document->isLoading())
        m_stack->setCurrentWidget(m_spinnerPage);
    else
        m_stack->setCurrentWidget(m_content);
}

void QuoteEditorPage::refreshBusy()
{
    m_busyBar->setVisible(isBusy());
    refreshEnabled();
}

// Sets what is shown and usable from the converted state, the running change and the rules of the
// controls. It runs at each busy change and at the end of refresh(), and it may run before a quote
// is there.
void QuoteEditorPage::refreshEnabled()
{
    // The controls a running change stops; the customer, discount and texts stay live.
    m_designValue->setEnabled(!isBusy());
    m_languageValue->setEnabled(!readOnly() && !isBusy());
    m_addPosition->setEnabled(!isBusy());
    m_addGlass->setEnabled(!isBusy());
    m_fromPhoto->setEnabled(!isBusy());
    // The banners are built anew with each reading, so their buttons are searched by name and not
    // kept. A button that a running change has to stop needs a name beginning with "sketchCheck_".
    for (QAbstractButton *check : m_sketchBanners->findChildren<QAbstractButton *>(
             QRegularExpression(QStringLiteral("^sketchCheck_"))))
        check->setEnabled(!isBusy());
    m_saveStandard->setEnabled(!isBusy());
    const std::pair<QuoteControl, QWidget *> controls[] = {
        {QuoteControl::preview, m_previewButton},
        {QuoteControl::pdf, m_pdfButton},
        {QuoteControl::sketches, m_sketchesButton},
        {QuoteControl::cost, m_costButton},
        {QuoteControl::email, m_emailButton},
        {QuoteControl::markSent, m_markSentButton},
        {QuoteControl::markAccepted, m_markAcceptedButton},
        {QuoteControl::toProduction, m_productionButton},
        {QuoteControl::customerLink, m_linkButton},
        {QuoteControl::totalPencil, m_totalPencil},
    };
    for (const auto &[control, widget] : controls) {
        // Visibility and state both come from the rule, so a new condition for one of these
        // controls belongs in the rules and not here.
        const ControlState state = m_document->control(control);
        // Before the quote is read nothing of it is offered.
        widget->setVisible(quote().has_value() && state.shown);
        widget->setEnabled(state.enabled);
    }
    // Decides the cursor only; editTotal() makes the same test at the tap. The two have to agree,
    // or the hand would invite a tap that does nothing.
    const bool totalTap =
        quote().has_value() && !readOnly() && m_document->control(QuoteControl::totalTap).enabled;
    m_totalValue->setCursor(totalTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The services take the busy and converted state along with their lines, so they are handed
    // over again here. That is also how refresh() fills them.
    refreshServices();
    m_vatLabel->setEnabled(!readOnly() && !isBusy());
    m_vatSwitch->setEnabled(!readOnly() && !isBusy());
    m_discountField->setReadOnly(readOnly());
}

void QuoteEditorPage::refresh()
{
    // Before the first load there is nothing to fill in, and most of the parts below read the
    // quote without a test of their own. A language change during that load ends here.
    if (!quote())
        return;
    const l10n::S &s = strings();
    m_header->setTitle(s.quote() + QLatin1Char(' ') + quote()->number);
    m_header->setSubtitle(l10n::localDateText(quote()->createdAt, s.lang()));
    refreshFields();
    refreshBanners();
    refreshPositions();
    refreshTextFields();
    refreshTotals();
    refreshCost();
    // Comes after the banners because their buttons have just been made anew and still need their
    // state.
    refreshEnabled();
    // Production is no quote's next step once the customer declined it or let it expire: offered
    // still, it asks first, and not as the page's main action.
    const bool answeredNo = quote()->status == u"rejected" || quote()->status == u"expired";
    m_productionButton->setKind(answeredNo ? shared::MButtonKind::secondary : shared::MButtonKind::accent);
}

void QuoteEditorPage::refreshFields()
{
    const l10n::S &s = strings();
    // The local name hides the method of the same name, hence the call through `this`. The
    // reference is into the document's stored quote, so it must not be kept past this call: the
    // next load replaces the quote.
    const data::QuoteRow &quote = *this->quote();
    // A quote without a customer shows the invitation to choose one in the accent ink. The arrow
    // appears only while the customer can still be changed.
    if (quote.customer)
        m_customerValue->setLook(quote.customer->name, false, !readOnly());
    else
        m_customerValue->setLook(texts::chooseCustomerAction(s), true, !readOnly());
    const domain_widgets::ChipColors colors = domain_widgets::quoteChipColors(quote.status);
    m_statusChip->setText(s.quoteStatus(quote.status));
    m_statusChip->setColors(colors.color, colors.background);
    // The whole field goes when there is no date, caption included, so no heading stands over an
    // empty value.
    m_validField->setVisible(quote.validUntil.has_value());
    if (quote.validUntil)
        m_validValue->setText(l10n::dateText(*quote.validUntil, s.lang()));
    m_customerValue->setCursor(readOnly() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_designValue->setLook(templateName(s, engine::QuoteTemplate::of(quote.templateName.toStdString())),
                           false, true);
    // A converted quote can still change its design (refreshEnabled).
    m_languageValue->setLook(l10n::Lang::fromCode(quote.language).label(), false, true);
}

void QuoteEditorPage::refreshBanners()
{
    // The sketch readings have a signal of their own, and refreshAnswer() below reads the quote
    // without a test, so a signal without a quote stops here.
    if (!quote())
        return;
    refreshAnswer();
    refreshSketchBanners();
}

/** The customer's answer on the customer page: declined with its reason (also on a quote sent to
 *  production since), or accepted with the name, the date and the signature; else an acceptance a
 *  change took back, named as an earlier one without its signature. */
void QuoteEditorPage::refreshAnswer()
{
    const l10n::S &s = strings();
    const data::QuoteRow &quote = *this->quote();
    // A name of nothing but spaces counts as no acceptance, just as a missing one does.
    const bool accepted = quote.acceptedName && !quote.acceptedName->trimmed().isEmpty();
    // A status of "rejected" wins even if an accepted name is stored. With any other status an
    // online refusal counts only when there is no such name, which keeps the refusal in view on a
    // quote whose status has moved on.
    const bool rejected = quote.status == u"rejected" || (!accepted && quote.declinedOnline());
    const std::optional<data::EarlierAcceptance> &earlier = m_document->earlierAcceptance();
    // Comes last of the three: an earlier acceptance is shown only when the quote holds no answer
    // of its own, so at most one of the branches below runs.
    const bool takenBack = !rejected && !accepted && earlier.has_value();
    m_answerBanner->setVisible(rejected || accepted || takenBack);
    auto *card = m_answerBanner->findChild<shared::MCard *>(QStringLiteral("answerCard"));
    const l10n::Lang lang = l10n::StringsScope::instance().s().lang();
    if (rejected) {
        QString text = texts::declined(s);
        // A missing reason and one of blanks are treated alike: the text then ends after the words
        // for the refusal, without an empty "reason" part.
        const QString reason = quote.rejectedReason.value_or(QString()).trimmed();
        if (!reason.isEmpty())
            text += QLatin1Char(' ') + texts::reason(s) + QStringLiteral(": ") + reason;
        m_answerText->setText(text);
        m_answerIcon->setText(QStringLiteral("⊘"));
        m_answerIcon->setRole(ColorRole::danger);
        card->setBackground(ColorRole::dangerSoft);
    } else if (accepted) {
        const QString date = quote.acceptedAt ? l10n::localDateText(*quote.acceptedAt, lang) : QString();
        m_answerText->setText(texts::acceptedOnline(s, *quote.acceptedName, date));
        m_answerIcon->setText(QStringLiteral("✓"));
        m_answerIcon->setRole(ColorRole::success);
        card->setBackground(ColorRole::successSoft);
    } else if (takenBack) {
        const QString takenOn =
            earlier->takenBackAt ? l10n::localDateText(*earlier->takenBackAt, lang) : QString();
        m_answerText->setText(texts::earlierAcceptance(s, earlier->name,
                                                       l10n::localDateText(earlier->acceptedAt, lang),
                                                       shared::euro(earlier->total), takenOn));
        m_answerIcon->setText(QStringLiteral("↺"));
        m_answerIcon->setRole(ColorRole::info);
        card->setBackground(ColorRole::infoSoft);
    }
    // The border takes the role the branch above has just set and has no width, so no colour of an
    // earlier answer stays. When no branch ran, the card is hidden with its banner.
    card->setBorder(card->background(), 0);
    // This runs after every load; without emptying the holder first, each one would add another
    // signature beside the last.
    clearLayout(m_answerSignature->layout());
    // Only beside the figures it was given for: an acceptance taken back has none.
    const std::optional<QImage> signature = accepted ? readSignature(quote.signatureData) : std::nullopt;
    m_answerSignature->setVisible(signature.has_value());
    if (signature)
        m_answerSignature->layout()->addWidget(new SignatureBox(*signature, m_answerSignature));
}

void QuoteEditorPage::refreshSketchBanners()
{
    const l10n::S &s = strings();
    const Json &reads = m_document->sketchReads();
    // Emptied before the test below, so banners of readings that were used or dropped do not stay
    // behind when none is left.
    clearLayout(m_sketchLayout);
    // A converted quote shows no readings even if some are open, since no positions can be added
    // to it.
    const bool showSketches = !readOnly() && reads.is_array() && !reads.empty();
    m_sketchBanners->setVisible(showSketches);
    if (!showSketches)
        return;
    for (const Json &reading : reads) {
        // The id is built into the names of the banner and its text, which keeps them apart when
        // several readings are open, and it is handed to the banner's actions.
        const QString id = data::rowId(reading);
        auto *box = new shared::MCard(m_sketchBanners);
        box->setObjectName(QStringLiteral("sketchBanner_") + id);
        box->setRadius(10);
        box->setBackground(ColorRole::infoSoft);
        box->setBorder(ColorRole::info, 1);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(16, 12, 16, 12);
        auto *text = new shared::MLabel(texts::sketchBanner(s, sketchPositions(reading)), MText::body(),
                                        ColorRole::ink, box);
        text->setObjectName(QStringLiteral("sketchText_") + id);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        addSketchActions(box, row, id, reading);
        m_sketchLayout->addWidget(box);
    }
}

void QuoteEditorPage::refreshPositions()
{
    const l10n::S &s = strings();
    const QuoteFacts f = m_document->facts();
    const std::vector<data::QuoteItem> &items = this->items();
    m_positionsCaption->setText(texts::positions(s) + QStringLiteral(" · ") + QString::number(items.size()));
    m_addPosition->setVisible(!readOnly() && !f.glassTrade);
    m_addGlass->setVisible(!readOnly() && f.glassTrade);
    m_fromPhoto->setVisible(!readOnly());
    m_positionsEmpty->setVisible(items.empty());
    m_positionsEmptyText->setText(f.glassTrade ? texts::glassEmpty(s) : s.noPositions());
    m_positionsEmptyAdd->setText(f.glassTrade ? texts::addGlass(s) : s.addPosition());
    m_positionsEmptyAdd->setIcon(
        shared::kitIcon(f.glassTrade ? shared::KitIcon::plus : shared::KitIcon::window));

    // Rows whose stored position and look are unchanged stay as they are; only the others are
    // built anew, and the rows are put in the stored order.
    std::map<QString, BuiltRow> kept;
    std::vector<QWidget *> ordered;
    // Counts the rows built in this pass: 0 when a reload brought nothing new to draw.
    m_rowsBuilt = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const data::QuoteItem &item = items[i];
        // Being the last row is part of the key, so a neighbour can change it. When a fourth
        // position is added behind three unchanged ones, the third is built anew because it is no
        // longer last, and m_rowsBuilt ends at 2.
        const QString key = rowKey(item, i + 1 == items.size());
        BuiltRow row;
        // A row is kept only if its whole key matches. One found under the id with another key
        // stays in m_rows and is deleted with the leftovers below.
        if (const auto found = m_rows.find(item.id); found != m_rows.end() && found->second.key == key) {
            row = found->second;
            // Taken out of m_rows so that the clean-up below does not delete a row that is still
            // in use.
            m_rows.erase(found);
        } else {
            row = {buildRow(item, i + 1 == items.size()), key};
            ++m_rowsBuilt;
        }
        ordered.push_back(row.widget);
        kept[item.id] = row;
    }
    // What is left here belongs to positions that are gone or to rows that were replaced. They are
    // deleted later and not at once, in case a signal of such a row is still being handled.
    for (const auto &[id, row] : m_rows) {
        m_positionsLayout->removeWidget(row.widget);
        row.widget->deleteLater();
    }
    m_rows = std::move(kept);
    // addWidget() only appends, so all rows are taken out first and then put back one by one.
    // Otherwise a kept row would hold its old place and a changed order would not show.
    for (QWidget *widget : ordered)
        m_positionsLayout->removeWidget(widget);
    for (QWidget *widget : ordered) {
        m_positionsLayout->addWidget(widget);
        // A widget made under a parent that is already visible stays hidden until it is shown; for
        // a kept row the call changes nothing.
        widget->show();
    }
}

bool QuoteEditorPage::narrow() const
{
    return width() < kNarrowBelow;
}

QString QuoteEditorPage::rowKey(const data::QuoteItem &item, bool last) const
{
    // The key holds what a row is drawn from: the position's values and the state around it, such
    // as the language, the width class and the catalogue count. Whatever a row newly shows has to
    // be added here, or kept rows go on showing the old state. The handlers in buildRow() hold a
    // copy of the item, so a field they pass on belongs here as well.
    Json extras = Json::array();
    for (const data::ItemExtra &extra : item.extras)
        extras.push_back(extra.toJson());
    const Json shown = {item.position.toStdString(),
                        item.name.toStdString(),
                        item.qty,
                        item.unitPrice,
                        item.lineTotal,
                        item.manualPrice,
                        item.meta.toJson(),
                        item.design.toJson(),
                        extras,
                        last,
                        readOnly(),
                        narrow(),
                        strings().lang().code().toStdString(),
                        m_document->catalogGeneration()};
    return QString::fromStdString(shown.dump());
}

QWidget *QuoteEditorPage::buildRow(const data::QuoteItem &item, bool last)
{
    // A position of glass alone gets the simpler row: its editing goes to the glass dialog, and it
    // offers no separate change of price or name.
    if (item.design.glassOnly()) {
        auto *row = new GlassRow(item, last, readOnly(), narrow(), m_positionsCard);
        // Each handler holds its own copy of the item. The document replaces its list at every
        // load, so a reference into it would not last as long as a kept row.
        connect(row, &GlassRow::edit, this, [this, item] { glass(item); });
        connect(row, &GlassRow::duplicate, this, [this, item] { m_document->duplicate(item); });
        connect(row, &GlassRow::remove, this, [this, item] { m_document->remove(item.id); });
        return row;
    }
    auto *row = new ItemRow(item, m_document->catalog(), last, readOnly(), narrow(), m_positionsCard);
    connect(row, &ItemRow::edit, this, [this, item] { configure(item); });
    connect(row, &ItemRow::price, this, [this, item] { editPrice(item); });
    connect(row, &ItemRow::rename, this, [this, item] { editName(item); });
    connect(row, &ItemRow::duplicate, this, [this, item] { m_document->duplicate(item); });
    connect(row, &ItemRow::remove, this, [this, item] { m_document->remove(item.id); });
    return row;
}

void QuoteEditorPage::refreshServices()
{
    // refreshEnabled() calls this at each busy change, which can come before the first quote is
    // loaded.
    if (!quote())
        return;
    int pieces = 0;
    // Counts pieces and not positions: two positions with 3 and 2 pieces give 5.
    for (const data::QuoteItem &item : items())
        pieces += item.qty;
    m_services->setLines(quote()->services, pieces, isBusy(), readOnly());
}

void QuoteEditorPage::refreshCost()
{
    // Until the cost rows have been read every cost would come out as 0, so the line waits for
    // them. It also needs a role that may see costs and at least one position.
    m_costLine->setVisible(quote() && m_document->company().canSeeCosts() && m_document->costsRead() &&
                           !items().empty());
    if (m_costLine->isVisible())
        m_costLine->setCost(quoteCost());
}

void QuoteEditorPage::refreshTextFields()
{
    const l10n::S &s = strings();
    const data::QuoteRow &quote = *this->quote();
    m_saveStandard->setText(texts::saveAsStandard(s, quote.language));
    m_saveStandard->setVisible(!readOnly());
    // A new stored text or language makes a new field: text typed and not yet left is dropped.
    const QString intro = quote.introText.value_or(QString());
    const QString notes = quote.notes.value_or(QString());
    // The text and the language together identify a field: "Hello" in "en" gives "intro-Hello-en".
    // A reload that brings the same pair keeps the field, and with it whatever is being typed
    // there.
    const QString introKey = QStringLiteral("intro-") + intro + QLatin1Char('-') + quote.language;
    const QString notesKey = QStringLiteral("notes-") + notes + QLatin1Char('-') + quote.language;
    // With both fields still valid only the read-only state can have changed, for example when the
    // quote became a production order.
    if (introKey == m_introKey && notesKey == m_notesKey && m_intro && m_notes) {
        m_intro->setReadOnly(readOnly());
        m_notes->setReadOnly(readOnly());
        return;
    }
    if (introKey != m_introKey || !m_intro) {
        // Deleted at once, with the pointer set again in the next statement, so nothing can reach
        // the old field in between.
        delete m_intro;
        m_intro = new CommitText(QStringLiteral("introText"), intro, texts::introLabel(s), true, 8);
        // Put at the front, while the notes are appended, so the intro stays above the notes
        // whichever of the two was made anew.
        m_textsLayout->insertWidget(0, m_intro);
        connect(m_intro, &CommitText::committed, this,
                [this](const QString &text) { m_document->setIntroText(text); });
        m_introKey = introKey;
    }
    // Each field is judged by its own key, so a new stored text in one does not disturb words
    // being typed in the other; a new language replaces both.
    if (notesKey != m_notesKey || !m_notes) {
        delete m_notes;
        m_notes = new CommitText(QStringLiteral("notesText"), notes, texts::notesLabel(s), true, 10);
        m_textsLayout->addWidget(m_notes);
        connect(m_notes, &CommitText::committed, this,
                [this](const QString &text) { m_document->setNotes(text); });
        m_notesKey = notesKey;
    }
    m_intro->setReadOnly(readOnly());
    m_notes->setReadOnly(readOnly());
}

// Shows the stored figures and calculates none, so between an edit and its reload the amounts
// remain those of the last load.
void QuoteEditorPage::refreshTotals()
{
    const l10n::S &s = strings();
    const data::QuoteRow &quote = *this->quote();
    m_subtotalAmount->setText(shared::euro(quote.subtotal));
    m_discountField->setValue(quote.discountPct);
    // Written with a true minus sign (U+2212). Without a discount the amount stays blank and does
    // not read as minus zero.
    m_discountAmount->setText(quote.discount > 0 ? QString(QChar(0x2212)) + shared::euro(quote.discount)
                                                 : QString());
    m_vatLabel->setText(vatLineText(s, quote.vatRate));
    static_cast<VatLabel *>(m_vatLabel)->setPencil(!readOnly());
    // The rate alone decides the switch: there is no separate stored flag, and 0 means without
    // VAT.
    m_vatSwitch->setChecked(quote.vatRate > 0);
    m_vatAmount->setText(shared::euro(quote.vat));
    m_totalValue->setValue(quote.total);
}

void QuoteEditorPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool isNarrow = event->size().width() < kNarrowBelow;
    m_column->setContentsMargins(isNarrow ? 16 : 24, 16, isNarrow ? 16 : 24, 24);
    // Rows are laid out for one of two width classes, so they are redrawn only when the limit is
    // crossed and not at each step of a drag. The class is part of the row key, so crossing it
    // builds every row anew.
    if (quote() && isNarrow != (event->oldSize().width() < kNarrowBelow))
        refreshPositions();
}

// What the user asks for, asked in the page's dialogs and sent to the document.

QCoro::Task<> QuoteEditorPage::editVat()
{
    if (!quote() || readOnly())
        co_return;
    // The page may be closed and destroyed while a dialog is open. The guard has to be tested
    // first after every wait, before any member is touched; the other actions below do the same.
    const QPointer<QuoteEditorPage> self(this);
    const double defaultVat = m_document->defaultVat();
    // A quote without VAT opens the dialog at the company's rate: stored 0 with a default of 18
    // starts at 18, while a stored 10 starts at 10.
    const double start = quote()->vatRate > 0 ? quote()->vatRate : defaultVat;
    const std::optional<double> chosen = co_await showVatDialog(this, start, defaultVat);
    if (!self || !chosen || !quote())
        co_return;
    m_document->setVatRate(*chosen);
}

QCoro::Task<> QuoteEditorPage::changeCustomer()
{
    if (!quote() || readOnly())
        co_return;
    const QPointer<QuoteEditorPage> self(this);
    const domain_widgets::CustomerChoice choice = co_await domain_widgets::pickCustomer(this, m_repo);
    // No choice means the picker was closed, which leaves the customer alone. That differs from a
    // choice holding no customer, which goes on and clears the customer of the quote.
    if (!self || !choice)
        co_return;
    std::optional<QString> customerId;
    if (*choice)
        customerId = (*choice)->id;
    m_document->setCustomer(customerId);
}

QCoro::Task<> QuoteEditorPage::chooseTemplate()
{
    // No test for a converted quote here, unlike the other actions: its design may still be
    // changed, though not while a change runs.
    if (!quote() || isBusy())
        co_return;
    const QPointer<QuoteEditorPage> self(this);
    const engine::QuoteTemplate current = engine::QuoteTemplate::of(quote()->templateName.toStdString());
    const std::optional<engine::QuoteTemplate> chosen = co_await pickTemplate(this, current);
    // Choosing the present design again writes nothing and so starts no reload.
    if (!self || !chosen || *chosen == current)
        co_return;
    m_document->setTemplate(QString::fromStdString(std::string(chosen->name())));
}

QCoro::Task<> QuoteEditorPage::addPosition()
{
    co_await configure(std::nullopt);
}

// Edits the given position, or adds a new one when there is none. `item` is taken by value because
// the coroutine outlives its caller and the document may replace its list in the meantime.
// editPrice() calls this with `resetPrice` when the user wants the catalogue's price back.
QCoro::Task<> QuoteEditorPage::configure(std::optional<data::QuoteItem> item, bool resetPrice)
{
    if (!quote() || readOnly())
        co_return;
    const QPointer<QuoteEditorPage> self(this);
    catalog::ConfiguratorInput input;
    if (item)
        input = configuratorInput(*item, resetPrice);
    std::optional<QString> existingId;
    if (item)
        existingId = item->id;
    // Asked before the user works on it: a position stored takes back an online acceptance.
    const std::optional<QString> agreed = co_await m_document->agreeToChange();
    // An empty text is a yes as well, meaning that no acceptance is in the way; only a missing
    // answer means that the user kept the acceptance.
    if (!self || !agreed || !quote())
        co_return;
    while (true) {
        // Read anew in each round, since the quote can have been loaded again while the
        // configurator was open.
        const double vatRate = quote()->vatRate;
        const std::optional<catalog::ConfiguredItem> configured =
            co_await m_navigator.editPosition(input, vatRate);
        // Closed without adding: nothing changes.
        if (!self || !configured || !quote())
            co_return;
        // Every attempt passes the answer given before the loop, so a failed save does not ask the
        // user a second time.
        const bool ok = co_await m_document->savePosition(*configured, existingId, *agreed);
        if (!self || ok || !quote())
            co_return;
        // The failure is on screen; the configurator opens again on what the user made.
        input = configuratorInput(*configured);
        // Follows the id and not the attempts: a new position whose save failed still counts as
        // not stored when the configurator opens again.
        input.stored = existingId.has_value();
    }
}

QCoro::Task<> QuoteEditorPage::editName(data::QuoteItem item)
{
    if (!quote() || readOnly())
        co_return;
    const QPointer<QuoteEditorPage> self(this);
    // The name is worked out before the dialog opens and serves twice: it is offered in the
    // dialog, and it is stored when the answer is empty.
    const QString automatic = catalog::autoPositionName(strings(), item.meta.kind, item.design);
    // A name made automatically in another language is offered as this screen's automatic name.
    const QString current = l10n::itemName(item.name, item.meta.kind, item.design, strings());
    const std::optional<QString> name = co_await shared::showNameDialog(this, automatic, current);
    if (!self || !name)
        co_return;
    // An empty answer is "back to the automatic name", stored in the current language.
    QString stored = *name;
    if (stored.isEmpty())
        stored = automatic;
    m_document->setItemName(item.id, stored);
}

QCoro::Task<> QuoteEditorPage::editPrice(data::QuoteItem item)
{
    if (!quote() || readOnly())
        co_return;
    const QPointer<QuoteEditorPage> self(this);
    // Stays empty for a price set by hand: the position then holds only that price, so there is no
    // catalogue price to offer.
    std::optional<double> catalogPrice;
    if (!item.manualPrice)
        catalogPrice = item.unitPrice;
    const std::optional<domain_widgets::PriceChoice> choice = co_await domain_widgets::showPriceDialog(
        this, catalogPrice, item.manualPrice, item.qty, item.unitPrice);
    if (!self || !choice)
        co_return;
    // The position does not keep its catalogue price once one was set by hand, so going back means
    // configuring it again with the price reset instead of writing a number.
    if (std::holds_alternative<domain_widgets::PriceReset>(*choice)) {
        co_await configure(item, true);
        co_return;
    }
    m_document->setItemPrice(item.id, std::get<domain_widgets::PriceSet>(*choice).value);
}

QCoro::Task<> QuoteEditorPage::glass(std::optional<data::QuoteItem> item)
{
    if (!quote() || readOnly())
        co_return;
    const QPointer<QuoteEditorPage> self(this);
    // Carries the chosen glass from one round to the next, so a run of lines can start each dialog
    // from the last glass used.
    std::optional<QString> lastGlassId;
    std::optional<QString> itemId;
    if (item)
        itemId = item->id;
    const std::optional<QString> agreed = co_await m_document->agreeToChange();
    if (!self || !agreed || !quote())
        co_return;
    while (true) {
        // Collected again in each round, so a catalogue installed while a dialog was open counts
        // for the next line.
        const std::vector<engine::GlassRef> types = glassChoices(m_document->catalog().glass());
        const std::optional<GlassEntry> entry =
            co_await showGlassDialog(this, types, std::nullopt, item, lastGlassId);
        if (!self || !entry || !quote())
            co_return;
        lastGlassId = entry->glassId;
        data::Repo::GlassInput input = glassInput(*entry);
        input.itemId = itemId;
        const bool ok = co_await m_document->saveGlass(input, *agreed);
        // Goes round again only after a stored line whose dialog asked for another. Unlike in
        // configure(), a failed save ends the loop and does not reopen the dialog.
        if (!self || !ok || !entry->another)
            co_return;
    }
}

QCoro::Task<> QuoteEditorPage::showCost()
{
    if (!quote() || !m_document->company().canSeeCosts() || items().empty())
        co_return;
    // A shared hold on the catalogue for as long as the dialog is open: setCatalog() may replace
    // the document's own in the meantime, and the dialog works on a reference.
    const std::shared_ptr<const catalog::Catalog> catalog = m_document->catalogPtr();
    co_await showQuoteCost(this, quoteCost(), *catalog);
}

QCoro::Task<> QuoteEditorPage::editTotal()
{
    // The tap on the total arrives whatever the cursor shows, so the rule is tested here, for the
    // facts of now.
    if (!quote() || readOnly() || !m_document->control(QuoteControl::totalTap).enabled)
        co_return;
    const QPointer<QuoteEditorPage> self(this);
    const std::optional<double> chosen = co_await showTotalDialog(this, quote()->total);
    if (!self || !chosen || !quote())
        co_return;
    // Compares with the total as it stands after the dialog and not with the one it opened on, as
    // a reload may have come in between. When totalToWrite() gives nothing, nothing is written.
    if (const std::optional<double> total = totalToWrite(quote()->total, *chosen))
        m_document->setTotal(*total);
}

// This and the four actions after it are no coroutines themselves: they hand on the document's
// task and give this page as the place for its dialogs and words. The document checks the rule of
// the control first.
QCoro::Task<> QuoteEditorPage::pdf(bool preview)
{
    return m_document->pdf(this, preview);
}

QCoro::Task<> QuoteEditorPage::sketches()
{
    return m_document->sketches(this);
}

QCoro::Task<> QuoteEditorPage::email()
{
    return m_document->email(this);
}

QCoro::Task<> QuoteEditorPage::toProduction()
{
    return m_document->toProduction(this);
}

QCoro::Task<> QuoteEditorPage::copyCustomerLink()
{
    return m_document->copyCustomerLink(this);
}

} // namespace mirovel::features::quotes
