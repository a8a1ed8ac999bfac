/*
 * Turns a picked photo or PDF, or a stored reading, into priced positions the user can check
 * before they join a quote. The entry functions at the end fill a SketchSource; the page then
 * either sends it to the reader or shows the result it carries. showResult picks materials from
 * the catalogue and makes shared drafts, which the cards show and edit. Prices are cached per
 * draft and the footer's total reads that cache, so cards are refreshed before the footer. The
 * finished signal hands the outcome, or nothing on close, to the waiting coroutine.
 */
#include "features/quotes/sketch_import.h"

#include "catalog/catalog.h"
#include "catalog/glass_look.h"
#include "catalog/position_pricer.h"
#include "data/repo.h"
#include "data/run_off_thread.h"
#include "drawing/image_bytes.h"
#include "drawing/pdf_page.h"
#include "features/quotes/draft_card.h"
#include "features/quotes/quotes_texts.h"
#include "features/quotes/sketch_reading.h"
#include "features/quotes/sketch_texts.h"
#include "features/quotes/sketch_widgets.h"
#include "l10n/nouns.h"
#include "l10n/printed_names.h"
#include "l10n/strings_scope.h"
#include "shared/dialog_seam.h"
#include "shared/dropdown.h"
#include "shared/flow_layout.h"
#include "shared/formats.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/open_file.h"
#include "shared/toast.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace mirovel::features::quotes {

using theme::ColorRole;
using theme::MText;

/** The sketch's picture, fitted, zoomed with the wheel and moved by dragging, in a frame with round
 *  corners. */
class SketchPhotoView : public QWidget
{
public:
    // The picture is decoded once, with 3000 as the bound for its long side, and painting scales
    // that copy. If decoding fails, m_image stays null and the view paints just its empty frame.
    SketchPhotoView(const QByteArray &bytes, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("sketchPhoto"));
        drawing::ImageBounds bounds;
        bounds.fitLongSide = 3000;
        if (const auto decoded = drawing::decodeImage(bytes, bounds))
            m_image = decoded->image;
        setCursor(Qt::OpenHandCursor);
        connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &c = theme::Theme::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath frame;
        // The half-pixel inset puts the one-pixel border on pixel centres, so it is drawn sharp
        // and is not cut at the widget's edge.
        frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(frame, c.sunken);
        if (!m_image.isNull()) {
            // The clip keeps a zoomed picture inside the round corners. It is undone before the
            // border is drawn, as the clip would otherwise cut away the outer half of that line.
            p.save();
            p.setClipPath(frame);
            // The picture is fitted first, then zoomed, then centred and shifted. A 3000 x 2000
            // picture in a 600 x 600 view fits as 600 x 400; at zoom 2 it is 1200 x 800, so its
            // corner starts at (-300, -100) before m_offset is added.
            const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio) * m_zoom;
            const QPointF origin =
                QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2) + m_offset;
            p.drawImage(QRectF(origin, fitted), m_image);
            p.restore();
        }
        p.setPen(QPen(c.line, 1));
        p.drawPath(frame);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        // Each step multiplies or divides by 1.15, so two steps in from 1.0 give 1.3225. The lower
        // bound of 1.0 means the picture can't become smaller than its fitted size.
        m_zoom = std::clamp(m_zoom * (event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15), 1.0, 8.0);
        // std::clamp returns the bound itself, so the exact comparison holds once the lower limit
        // is reached. Dropping the offset there centres the fitted picture again, however far it
        // was dragged while zoomed.
        if (m_zoom == 1.0)
            m_offset = {};
        update();
    }
    void mousePressEvent(QMouseEvent *event) override { m_last = event->position(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // A move event reports the held buttons in buttons(); its button() is empty, so that could
        // not be tested here.
        if (!(event->buttons() & Qt::LeftButton))
            return;
        // The offset grows by the distance since the last event, not since the press, which is why
        // m_last has to follow at once. Otherwise the same distance would be added again with the
        // next event.
        m_offset += event->position() - m_last;
        m_last = event->position();
        update();
    }

private:
    QImage m_image;
    double m_zoom = 1;
    QPointF m_offset;
    QPointF m_last;
};

namespace {

const l10n::S &sketchS()
{
    return l10n::currentS();
}

/** The first two digits in a row of a text, or nothing. */
std::optional<QString> firstTwoDigits(const QString &text)
{
    // Digits must stand side by side: "system 70" gives "70", "1200" gives "12", and "7 0" gives
    // nothing. The expression is static, so it is compiled once.
    static const QRegularExpression digits(QStringLiteral("[0-9]{2}"));
    const QRegularExpressionMatch match = digits.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(0);
}

// Catalogue names are lowered before they are searched, so the fragments they are compared with
// must be in lower case too.
QString lowerName(const std::string &text)
{
    return QString::fromStdString(text).toLower();
}

// A missing key and a JSON null both give an empty text, so callers have one case to test for "the
// reader saw nothing".
QString resultText(const Json &result, const char *key)
{
    const auto found = result.find(key);
    return found == result.end() || found->is_null() ? QString() : readingText(*found);
}

// An unknown or empty kind is named as a window, so a new kind needs its own branch here to get
// another word.
QString sketchKindName(const l10n::S &s, const QString &kind)
{
    if (kind == u"door")
        return texts::doorWord(s);
    if (kind == u"balcony_door")
        return texts::balconyDoor(s);
    if (kind == u"fixed")
        return texts::fixedWord(s);
    if (kind == u"sliding")
        return texts::slidingWord(s);
    return texts::windowWord(s);
}

QComboBox *sketchMaterialBox(const QString &name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setFixedWidth(260);
    shared::fitDropdown(box);
    return box;
}

} // namespace

SketchImportPage::SketchImportPage(data::Repo &repo, std::shared_ptr<const catalog::Catalog> catalog,
                                   QString quoteId, SketchSource source, QWidget *parent)
    : QWidget(parent), m_repo(repo), m_catalog(std::move(catalog)), m_quoteId(std::move(quoteId)),
      m_source(std::move(source)), m_readId(m_source.readId)
{
    setObjectName(QStringLiteral("sketchPage"));
    setAutoFillBackground(true);
    // build must come first, because setTexts and showState use the widgets it makes without
    // testing them.
    build();
    // Position names and extras are worded in the current language, so the cards are refreshed
    // along with the labels. The language code is part of the price key, which makes the cached
    // items of the old language miss.
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] {
        setTexts();
        rebuildCards();
    });
    const catalog::Catalog &cat = *m_catalog;
    // A page needs one system, one glass type and one colour for its first choices.
    if (cat.systems().empty() || cat.glass().empty() || cat.colors().empty()) {
        // Leaving here keeps m_system unset. read, add, refreshCard and refreshMaterials test it
        // before they use any material, so this one pointer stands for "the materials are chosen".
        m_error = texts::catalogueIncomplete(sketchS());
        setTexts();
        showState();
        return;
    }
    // The choices are pointers to elements of the catalogue's own lists, not copies. m_catalog
    // shares ownership and so keeps them valid, and later code compares their addresses to find
    // the row of a choice.
    m_system = &cat.systems().front();
    m_glass = &cat.glass().front();
    // The first glass with "low-e" in its name is the default, whatever its letter case; without
    // one, the first glass of the catalogue stays. A glass named in the reading can still replace
    // it in match.
    for (const engine::GlassRef &glass : cat.glass()) {
        if (lowerName(glass.name).contains(QStringLiteral("low-e"))) {
            m_glass = &glass;
            break;
        }
    }
    m_colorIn = &cat.colors().front();
    m_colorOut = &cat.colors().front();
    setTexts();
    if (m_source.result)
        showResult(*m_source.result);
    else
        read();
}

SketchImportPage::~SketchImportPage() = default;

// Puts the header, a stack of message and content, and the footer under each other. showState
// comes last because it switches the stack and hides or shows the footer, so both must exist by
// then.
void SketchImportPage::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader(column);
    auto *stackHolder = new QWidget(this);
    m_stack = new QStackedLayout(stackHolder);
    m_message = new ReadingMessage(QStringLiteral("sketchMessage"), stackHolder);
    connect(m_message->action(), &QAbstractButton::clicked, this, [this] { read(); });
    m_stack->addWidget(m_message);
    buildContent(stackHolder);
    m_stack->addWidget(m_content);
    column->addWidget(stackHolder, 1);
    buildFooter(column);
    showState();
}

/** The close button, the title and the hint, and a rule under them. */
void SketchImportPage::buildHeader(QVBoxLayout *column)
{
    auto *header = new shared::MCard(this);
    header->setRadius(0);
    header->setBorder(ColorRole::line, 0);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 24, 12);
    headerRow->setSpacing(12);
    auto *close = new SketchIconButton(crossIcon(), header);
    close->setObjectName(QStringLiteral("sketchClose"));
    // Closing emits an empty outcome, which the opener returns as "nothing to add"; the drafts are
    // not handed over.
    connect(close, &QAbstractButton::clicked, this, [this] { emit finished(std::nullopt); });
    headerRow->addWidget(close, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new shared::MLabel(MText::headingM(), ColorRole::ink, header);
    m_title->setObjectName(QStringLiteral("sketchTitle"));
    titles->addWidget(m_title);
    m_hint = new shared::MLabel(MText::bodyS(), ColorRole::ink3, header);
    m_hint->setObjectName(QStringLiteral("sketchHint"));
    m_hint->setWordWrap(true);
    titles->addWidget(m_hint);
    headerRow->addLayout(titles, 1);
    column->addWidget(header);
    auto *rule = new shared::MCard(this);
    rule->setRadius(0);
    rule->setBorder(ColorRole::line, 0);
    rule->setBackground(ColorRole::line);
    rule->setFixedHeight(1);
    column->addWidget(rule);
}

/** The photo at the left, the materials and the draft cards in a scrolled list at the right. */
void SketchImportPage::buildContent(QWidget *stackHolder)
{
    m_content = new QWidget(stackHolder);
    auto *contentRow = new QHBoxLayout(m_content);
    contentRow->setContentsMargins(0, 0, 0, 0);
    contentRow->setSpacing(0);
    m_photoSide = new QWidget(m_content);
    auto *photoColumn = new QVBoxLayout(m_photoSide);
    photoColumn->setContentsMargins(24, 24, 12, 24);
    // The view is made under m_content, but adding it to the column moves it under m_photoSide.
    // placePhoto reads that parent to tell which of the two layouts holds the photo.
    m_photo = new SketchPhotoView(m_source.photo, m_content);
    photoColumn->addWidget(m_photo);
    // The stretch factors 4 and 6 share the row, so about 1000 pixels split into 400 for the photo
    // and 600 for the list.
    contentRow->addWidget(m_photoSide, 4);

    m_scroll = new QScrollArea(m_content);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(12, 24, 24, 24);
    m_list->setSpacing(16);
    buildMaterials(list);
    // The cards have a nested layout of their own, so rebuildCards can take them out and put them
    // back without touching the materials or a photo placed above them.
    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setSpacing(16);
    m_list->addLayout(m_cardsLayout);
    // The stretch takes up the spare height, so a short list stays at the top and its cards are
    // not pulled apart.
    m_list->addStretch(1);
    // The scroll area takes ownership of the list here. The layout is already set by then, as
    // QScrollArea needs it to be for the widget to become visible and sized.
    m_scroll->setWidget(list);
    contentRow->addWidget(m_scroll, 6);
}

/** The card of the materials for every position: system, glass, colours, with what the reader saw
 *  of the customer and notes. */
void SketchImportPage::buildMaterials(QWidget *list)
{
    m_materials = new shared::MCard(list);
    m_materials->setObjectName(QStringLiteral("sketchMaterials"));
    static_cast<shared::MCard *>(m_materials)->setRadius(10);
    auto *materials = new QVBoxLayout(m_materials);
    materials->setContentsMargins(16, 16, 16, 16);
    materials->setSpacing(10);
    m_materialsTitle = new shared::MLabel(MText::headingS(), ColorRole::ink, m_materials);
    materials->addWidget(m_materialsTitle);
    auto *boxes = new QWidget(m_materials);
    auto *flow = new shared::FlowLayout(12, 10, false, boxes);
    m_systemBox = sketchMaterialBox(QStringLiteral("sketchSystem"), boxes);
    m_glassBox = sketchMaterialBox(QStringLiteral("sketchGlass"), boxes);
    m_colorInBox = sketchMaterialBox(QStringLiteral("sketchColorIn"), boxes);
    m_colorOutBox = sketchMaterialBox(QStringLiteral("sketchColorOut"), boxes);
    // The order of this loop fixes the order of m_materialLabels, and setTexts assigns its texts
    // by index. A box added or moved here needs the same change there, or the labels would name
    // the wrong boxes.
    for (QComboBox *box : {m_systemBox, m_glassBox, m_colorInBox, m_colorOutBox})
        flow->addWidget(labelledBox(boxes, box));
    materials->addWidget(boxes);
    m_customerLabel = new shared::MLabel(MText::bodyS(), ColorRole::ink3, m_materials);
    m_customerLabel->setObjectName(QStringLiteral("sketchCustomer"));
    m_customerLabel->setWordWrap(true);
    materials->addWidget(m_customerLabel);
    m_notesLabel = new shared::MLabel(MText::bodyS(), ColorRole::ink3, m_materials);
    m_notesLabel->setObjectName(QStringLiteral("sketchNotes"));
    m_notesLabel->setWordWrap(true);
    materials->addWidget(m_notesLabel);
    m_list->addWidget(m_materials);
    // activated fires when the user picks an entry, not when code sets the index. refreshMaterials
    // can therefore clear and refill the boxes without each step choosing a material and repricing
    // the page.
    connect(m_systemBox, &QComboBox::activated, this, &SketchImportPage::chooseSystem);
    connect(m_glassBox, &QComboBox::activated, this, &SketchImportPage::chooseGlass);
    connect(m_colorInBox, &QComboBox::activated, this, &SketchImportPage::chooseColorIn);
    connect(m_colorOutBox, &QComboBox::activated, this, &SketchImportPage::chooseColorOut);
}

/** `box` under a label of its own (its text comes with the page's texts). */
QWidget *SketchImportPage::labelledBox(QWidget *boxes, QComboBox *box)
{
    auto *holder = new QWidget(boxes);
    auto *v = new QVBoxLayout(holder);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto *label = new shared::MLabel(MText::label(), ColorRole::ink2, holder);
    m_materialLabels.push_back(label);
    v->addWidget(label);
    box->setParent(holder);
    v->addWidget(box);
    return holder;
}

/** The count of positions to add and "Add". */
void SketchImportPage::buildFooter(QVBoxLayout *column)
{
    m_footer = new shared::MCard(this);
    m_footer->setObjectName(QStringLiteral("sketchFooter"));
    static_cast<shared::MCard *>(m_footer)->setRadius(0);
    auto *footerRow = new QHBoxLayout(m_footer);
    footerRow->setContentsMargins(24, 12, 24, 12);
    m_count = new shared::MLabel(MText::num(), ColorRole::ink, m_footer);
    m_count->setObjectName(QStringLiteral("sketchCount"));
    footerRow->addWidget(m_count, 1);
    m_add = new shared::MButton(QString(), shared::MButtonKind::accent, m_footer);
    m_add->setObjectName(QStringLiteral("sketchAdd"));
    m_add->setIcon(shared::kitIcon(shared::KitIcon::plus));
    connect(m_add, &QAbstractButton::clicked, this, [this] { add(); });
    footerRow->addWidget(m_add);
    column->addWidget(m_footer);
}

// Runs at the start and again on each language change. It ends by refilling the state, the
// materials and the footer, since all three hold worded texts besides the fixed labels set here.
void SketchImportPage::setTexts()
{
    const l10n::S &s = sketchS();
    m_title->setText(texts::positionsFromPhoto(s));
    m_hint->setText(texts::sketchHint(s));
    m_materialsTitle->setText(texts::forAllPositions(s));
    const QStringList labels{texts::systemWord(s), texts::glassWord(s), texts::colourInside(s),
                             texts::colourOutside(s)};
    for (std::size_t i = 0; i < m_materialLabels.size(); ++i)
        m_materialLabels[i]->setText(labels[int(i)]);
    showState();
    refreshMaterials();
    refreshFooter();
}

// An error goes before a running read, and a running read before the content, so one page of the
// stack is chosen for any mix of states. The footer needs neither of the two and at least one
// draft.
void SketchImportPage::showState()
{
    const l10n::S &s = sketchS();
    if (m_error) {
        // The catalogue's message has nothing to try again.
        const bool retry = !(m_system == nullptr);
        m_message->show(*m_error, false, retry ? texts::tryAgain(s) : QString());
        m_stack->setCurrentWidget(m_message);
    } else if (m_reading) {
        m_message->show(texts::readingSketch(s), true);
        m_stack->setCurrentWidget(m_message);
    } else {
        m_stack->setCurrentWidget(m_content);
    }
    m_footer->setVisible(!m_error && !m_reading && !m_drafts.empty());
}

// Starts a read unless one is running or the catalogue gave no materials. The task is not awaited:
// a QCoro task starts at once and goes on after its handle is dropped.
void SketchImportPage::read()
{
    if (!m_system || m_reading)
        return;
    runRead();
}

// Sends the sketch, stores the reading and then shows it. The page can be destroyed during any
// co_await, so what the later steps need is copied to locals first and no member is touched again
// until self has been tested.
QCoro::Task<> SketchImportPage::runRead()
{
    const QPointer<SketchImportPage> self(this);
    m_error.reset();
    m_drafts.clear();
    m_reading = true;
    // With m_drafts already empty, this removes the old cards and their cached prices, so a
    // repeated read does not start with leftovers from the one before.
    rebuildCards();
    showState();
    const l10n::S s = sketchS();
    const bool isPdf = m_source.pdf.has_value();
    // The size is tested before anything is sent, and m_reading has to be reset on this early way
    // out. If it stayed set, read would refuse each later try.
    if (isPdf && m_source.pdf->size() > kMaxSketchPdf) {
        m_reading = false;
        m_error = sketchErrorText(s, QStringLiteral("too_large"), true);
        showState();
        co_return;
    }
    // What the page and the reading need once the page may be gone.
    data::Repo *repo = &m_repo;
    const QString quoteId = m_quoteId;
    const QByteArray photo = m_source.photo;
    ReadingFile file;
    QByteArray stored;
    if (isPdf) {
        // For a PDF the reader gets the document itself, while the page's picture in photo is used
        // for the stored copy. For a photo, the stored copy is made from the bytes that were
        // prepared for sending.
        file = {*m_source.pdf, QStringLiteral("application/pdf")};
        auto keep = [photo] { return photoToStore(photo); };
        stored = co_await data::runOffThread(std::move(keep));
    } else {
        auto prepare = [photo] { return photoToSend(photo); };
        file = co_await data::runOffThread(std::move(prepare));
        auto keep = [bytes = file.bytes] { return photoToStore(bytes); };
        stored = co_await data::runOffThread(std::move(keep));
    }
    const ReadingReply reply = co_await readSketch(*repo, std::move(file), false);
    std::optional<QString> readId;
    if (reply.result) {
        // Stored even when the page was closed meanwhile: the reading waits on the quote.
        try {
            // The repository is reached through the local pointer because this may be gone here;
            // the repository itself must outlive the task. If saving throws, readId stays empty
            // and the reading is still shown.
            readId =
                co_await repo->saveSketchRead(QString::fromLatin1(stored.toBase64()), quoteId, *reply.result);
        } catch (const std::exception &) {
            // The user's work goes on without a stored reading.
        }
    }
    // From here on members are used again, so this test must stand after the last co_await and
    // before the first of them.
    if (!self)
        co_return;
    m_reading = false;
    // A failed save leaves an earlier m_readId in place, for example the one a saved sketch was
    // opened with.
    if (readId)
        m_readId = readId;
    if (!reply.result) {
        // The texts are fetched again here and not taken from the copy above, since the language
        // may have changed while the read was running.
        m_error = sketchErrorText(sketchS(), reply.error, isPdf);
        showState();
        co_return;
    }
    showResult(*reply.result);
}

// Takes both fresh and stored readings. Drafts are gathered in a local list and moved to m_drafts
// afterwards, so a bad third position doesn't leave the first two on the page: the whole reading
// then counts as failed.
void SketchImportPage::showResult(const Json &result)
{
    m_error.reset();
    m_reading = false;
    std::vector<std::shared_ptr<DraftPosition>> drafts;
    try {
        if (!result.is_object())
            throw DraftReadError("the result is no object");
        match(result);
        m_notes = resultText(result, "notes");
        m_customer = resultText(result, "customer");
        const auto positions = result.find("positions");
        // A missing or null list is no format error. It ends with no drafts and so with the "no
        // positions found" message, while a value of another type throws and is told as an unread
        // photo.
        if (positions != result.end() && !positions->is_null()) {
            if (!positions->is_array())
                throw DraftReadError("positions must be a list");
            for (const Json &position : *positions) {
                DraftPosition draft = DraftPosition::fromJson(position);
                // One position of the reading can become several drafts. Each is held by a shared
                // pointer, as its card, the card's signal handlers and m_drafts all refer to the
                // same object.
                for (DraftPosition &part : draft.splitCoupled())
                    drafts.push_back(std::make_shared<DraftPosition>(std::move(part)));
            }
        }
    } catch (const std::exception &) {
        // A stored reading that no longer reads is told as a failed reading, with "Try again".
        m_error = texts::photoUnread(sketchS());
    }
    m_drafts = std::move(drafts);
    if (!m_error && m_drafts.empty())
        m_error = texts::noPositionsFound(sketchS());
    if (m_error)
        m_drafts.clear();
    refreshMaterials();
    rebuildCards();
    showState();
}

// Looks for the materials the reader saw. Whatever finds no counterpart in the catalogue keeps its
// present choice, so the pointers stay set in every case.
void SketchImportPage::match(const Json &result)
{
    const catalog::Catalog &cat = *m_catalog;
    // The first system whose name contains the two digits wins: a reading of "system 70" picks the
    // first name with "70" anywhere in it. With no digits or no such name, m_system stays as it
    // was.
    if (const auto digits = firstTwoDigits(resultText(result, "system").toLower())) {
        for (const engine::SystemRef &system : cat.systems()) {
            if (QString::fromStdString(system.name).contains(*digits)) {
                m_system = &system;
                break;
            }
        }
    }
    // colorFor returns a copy, whose address would not match any row in refreshMaterials. Looking
    // it up by id leads back to the catalogue's own element.
    const auto colorRef = [&cat](const engine::ColorRef &color) -> const engine::ColorRef * {
        for (const engine::ColorRef &c : cat.colors())
            if (c.id == color.id)
                return &c;
        return nullptr;
    };
    if (const auto in = colorFor(resultText(result, "color_in").toLower(), *m_colorIn))
        m_colorIn = colorRef(*in) ? colorRef(*in) : m_colorIn;
    // The fallback is the inside colour, which has just been matched. A sketch that names one
    // colour for the inside and none for the outside thus gets the same colour on both sides.
    if (const auto out = colorFor(resultText(result, "color_out").toLower(), *m_colorIn))
        m_colorOut = colorRef(*out) ? colorRef(*out) : m_colorOut;
    // The number must stand before "mm": "24mm" and "24 mm" both give "24", and the first glass
    // with "24" in its name is taken. A text without the unit changes nothing.
    static const QRegularExpression glassMm(QStringLiteral("([0-9]{2})\\s*mm"));
    const QRegularExpressionMatch glass = glassMm.match(resultText(result, "glass").toLower());
    if (glass.hasMatch()) {
        for (const engine::GlassRef &type : cat.glass()) {
            if (QString::fromStdString(type.name).contains(glass.captured(1))) {
                m_glass = &type;
                break;
            }
        }
    }
}

// The callers pass the text in lower case, which the comparisons and the separator pattern depend
// on. The result has a value in each case, as an empty or unknown text gives the fallback.
std::optional<engine::ColorRef> SketchImportPage::colorFor(const QString &text,
                                                           const engine::ColorRef &fallback) const
{
    if (text.isEmpty())
        return fallback;
    QStringList candidates;
    // Known spellings are turned into the fragments the catalogue is searched for. "weiß" yields
    // "bardh"; its own remainder "wei" is dropped below, having just three characters.
    if (text.contains(QStringLiteral("bardh")) || text.contains(QStringLiteral("white")) ||
        text.contains(QStringLiteral("wei")))
        candidates << QStringLiteral("bardh");
    if (text.contains(QStringLiteral("antra")) || text.contains(QStringLiteral("7016")))
        candidates << QStringLiteral("antra") << QStringLiteral("7016");
    static const QRegularExpression separators(QString::fromUtf8("[^a-z0-9ëç]+"));
    for (const QString &word : text.split(separators, Qt::SkipEmptyParts)) {
        // Words of up to three characters are left out, because such short pieces could be found
        // inside unrelated colour names.
        if (word.size() > 3)
            candidates << word;
    }
    // The outer loop runs over the candidates, so their order decides before the catalogue's order
    // does: a colour that fits the first candidate beats an earlier one in the list that fits the
    // second.
    for (const QString &candidate : candidates) {
        for (const engine::ColorRef &color : m_catalog->colors()) {
            if (lowerName(color.name).contains(candidate))
                return color;
        }
    }
    return fallback;
}

// A frosted glass that is also low-e is returned at once; otherwise the first frosted one is kept
// as second choice. With none in the catalogue the design is made without an id for it.
std::optional<std::string> SketchImportPage::frostedGlass() const
{
    const engine::GlassRef *chosen = nullptr;
    for (const engine::GlassRef &glass : m_catalog->glass()) {
        const QString name = lowerName(glass.name);
        if (!name.contains(QStringLiteral("matt")) && !name.contains(QStringLiteral("qumesht")) &&
            !name.contains(QStringLiteral("satin")))
            continue;
        if (name.contains(QStringLiteral("low-e")))
            return glass.id;
        if (!chosen)
            chosen = &glass;
    }
    return chosen ? std::optional<std::string>(chosen->id) : std::nullopt;
}

// Returns the first article of the kind whose name contains prefer, else the first of that kind,
// else null. prefer must be in lower case; left empty, it leaves the choice to the catalogue's
// order.
const catalog::CatalogArticle *SketchImportPage::addOn(const std::string &kind, const QString &prefer) const
{
    const catalog::CatalogArticle *first = nullptr;
    for (const catalog::CatalogArticle *article : m_catalog->addOns()) {
        if (article->kind != kind)
            continue;
        if (!prefer.isEmpty() && lowerName(article->name).contains(prefer))
            return article;
        if (!first)
            first = article;
    }
    return first;
}

QString SketchImportPage::nameOf(const DraftPosition &draft, const QString &kindWord, int leaves) const
{
    const l10n::S &s = sketchS();
    // A missing name and one made of spaces are treated alike: both get a name built from the kind
    // and the number of leaves.
    QString name = draft.name.value_or(QString()).trimmed();
    if (name.isEmpty())
        name = l10n::withFields(kindWord, leaves, s);
    static const QRegularExpression word(QString::fromUtf8("[A-Za-zËëÇç]{3,}"));
    // The label is added when it has at least three letters in a row. "Kitchen" is appended after
    // the dot, while a mere mark such as "A1" is left out.
    if (word.match(draft.label).hasMatch())
        name += QStringLiteral(" · ") + draft.label;
    return name;
}

// Builds the complete item from one draft and the page's present materials. It changes nothing on
// the page, so pricedCached and add can both call it.
catalog::ConfiguredItem SketchImportPage::priced(const DraftPosition &draft) const
{
    const l10n::S &s = sketchS();
    const catalog::Catalog &cat = *m_catalog;
    const std::vector<const catalog::CatalogArticle *> shutters = cat.shutters();
    std::optional<std::string> shutterArticle;
    // The first shutter article serves every draft; without one in the catalogue the design gets
    // none.
    if (!shutters.empty())
        shutterArticle = shutters.front()->id;
    const engine::Design design = draft.design(frostedGlass(), shutterArticle, m_colorOut->id);
    std::set<std::string> extras;
    if (draft.insectNet) {
        if (const catalog::CatalogArticle *net = addOn("mosquito_net"))
            extras.insert(net->id);
    }
    // The outer sill is added to windows lower than 1900: a height of 1899 gets it and 1900 does
    // not, nor does a door of any height.
    if (draft.outerSill && draft.kind == u"window" && draft.height < 1900) {
        if (const catalog::CatalogArticle *sill = addOn("sill", QStringLiteral("jasht")))
            extras.insert(sill->id);
    }
    const catalog::PositionPricer pricer(m_catalog, design, *m_system, *m_glass, *m_colorIn, *m_colorOut,
                                         draft.kind, draft.qty, extras);
    const catalog::PositionPrice price = pricer.price();
    return catalog::ConfiguredItem{
        .manualPrice = std::nullopt,
        .extras = price.namedExtras(s),
        .design = design,
        .qty = draft.qty,
        .quote = price.namedQuote(s),
        .systemId = m_system->id,
        .glassId = m_glass->id,
        .colorInId = m_colorIn->id,
        .colorOutId = m_colorOut->id,
        .kind = draft.kind,
        .name = nameOf(draft, sketchKindName(s, draft.kind), int(design.leaves().size())),
    };
}

// Prices again when the key text differs from the stored one, so repeated refreshes of an
// unchanged card cost no pricing. The reference points into m_priced and should be used before
// that entry is replaced or erased. Anything new that priced starts to read must join the key, or
// stale prices would be shown.
const catalog::ConfiguredItem &SketchImportPage::pricedCached(const std::shared_ptr<DraftPosition> &draft)
{
    // Everything the price and name rest on: a card's edit changes its own draft's key alone.
    const Json key = {draft->design().toJson(),
                      draft->kind.toStdString(),
                      draft->qty,
                      draft->insectNet,
                      draft->outerSill,
                      draft->name.value_or(QString()).toStdString(),
                      draft->label.toStdString(),
                      m_system->id,
                      m_glass->id,
                      m_colorIn->id,
                      m_colorOut->id,
                      sketchS().lang().code().toStdString()};
    const std::string text = key.dump();
    auto found = m_priced.find(draft.get());
    if (found == m_priced.end() || found->second.key != text) {
        ++m_pricings;
        // An entry with an outdated key is overwritten, so each draft has at most one cached item.
        found = m_priced.insert_or_assign(draft.get(), Priced{text, priced(*draft)}).first;
    }
    return found->second.item;
}

std::vector<DraftCard *> SketchImportPage::cards() const
{
    return m_cards;
}

// Adds up cached prices and prices nothing itself; a draft without an entry counts as zero. A
// quote total of 250 with a quantity of 3 adds 750.
double SketchImportPage::total() const
{
    double sum = 0;
    for (const auto &draft : m_drafts) {
        const auto found = m_priced.find(draft.get());
        if (found != m_priced.end())
            sum += found->second.item.quote.total * draft->qty;
    }
    return sum;
}

void SketchImportPage::refreshMaterials()
{
    const l10n::S &s = sketchS();
    if (!m_system)
        return;
    const catalog::Catalog &cat = *m_catalog;
    // clear also resets the box's current index, so the chosen row has to be set again after the
    // names are added.
    const auto fill = [](QComboBox *box, const QStringList &names, int current) {
        box->clear();
        box->addItems(names);
        box->setCurrentIndex(current);
    };
    QStringList names;
    int current = 0;
    for (std::size_t i = 0; i < cat.systems().size(); ++i) {
        names << QString::fromStdString(cat.systems()[i].name);
        // The address decides, not the name, so two entries with the same name are still told
        // apart. Rows follow the catalogue's order, which lets the choose methods use the row as
        // an index.
        if (&cat.systems()[i] == m_system)
            current = int(i);
    }
    fill(m_systemBox, names, current);
    names.clear();
    for (std::size_t i = 0; i < cat.glass().size(); ++i) {
        const engine::GlassRef &glass = cat.glass()[i];
        // The star belongs to the shown text alone; the glass is found by its row, so the prefix
        // has no effect on the choice.
        names << (glass.favourite ? QStringLiteral("★ ") : QString()) + QString::fromStdString(glass.name);
        if (&glass == m_glass)
            current = int(i);
    }
    fill(m_glassBox, names, current);
    names.clear();
    int in = 0;
    int out = 0;
    for (std::size_t i = 0; i < cat.colors().size(); ++i) {
        names << QString::fromStdString(cat.colors()[i].name);
        if (&cat.colors()[i] == m_colorIn)
            in = int(i);
        if (&cat.colors()[i] == m_colorOut)
            out = int(i);
    }
    fill(m_colorInBox, names, in);
    fill(m_colorOutBox, names, out);
    m_customerLabel->setVisible(!m_customer.trimmed().isEmpty());
    m_customerLabel->setText(texts::customerOnSketch(s) + QStringLiteral(": ") + m_customer);
    m_notesLabel->setVisible(!m_notes.trimmed().isEmpty());
    m_notesLabel->setText(texts::notesOnSketch(s) + QStringLiteral(": ") + m_notes);
}

// A row outside the list, such as -1 for no selection, is ignored, and the material before it
// stays. The other three choose methods keep to the same rule.
void SketchImportPage::chooseSystem(int index)
{
    if (index < 0 || index >= int(m_catalog->systems().size()))
        return;
    m_system = &m_catalog->systems()[std::size_t(index)];
    repriceAll();
}

void SketchImportPage::chooseGlass(int index)
{
    if (index < 0 || index >= int(m_catalog->glass().size()))
        return;
    m_glass = &m_catalog->glass()[std::size_t(index)];
    repriceAll();
}

void SketchImportPage::chooseColorIn(int index)
{
    if (index < 0 || index >= int(m_catalog->colors().size()))
        return;
    m_colorIn = &m_catalog->colors()[std::size_t(index)];
    repriceAll();
}

void SketchImportPage::chooseColorOut(int index)
{
    if (index < 0 || index >= int(m_catalog->colors().size()))
        return;
    m_colorOut = &m_catalog->colors()[std::size_t(index)];
    repriceAll();
}

// The cards are done first because refreshing them fills the price cache, from which the footer
// then takes its total.
void SketchImportPage::repriceAll()
{
    for (std::size_t i = 0; i < m_cards.size(); ++i)
        refreshCard(m_cards[i], int(i));
    refreshFooter();
}

// Brings the cards in line with m_drafts, in the same order. A card found for a draft is taken out
// of old, so whatever is left there after the loop belongs to drafts that are gone.
void SketchImportPage::rebuildCards()
{
    // Cards stay with their drafts; only those of new drafts are made.
    std::vector<DraftCard *> kept;
    std::vector<DraftCard *> old = std::move(m_cards);
    m_cards.clear();
    for (const auto &draft : m_drafts) {
        auto found = std::find_if(old.begin(), old.end(),
                                  [&draft](DraftCard *card) { return card->draft() == draft; });
        DraftCard *card = nullptr;
        if (found != old.end()) {
            card = *found;
            old.erase(found);
        } else {
            card = new DraftCard(draft);
            connect(card, &DraftCard::changed, this, [this, card] {
                // The index is looked up at the time of the change, because cards may have been
                // removed or inserted since the connection was made. A card already taken out of
                // m_cards is not refreshed.
                const auto at = std::find(m_cards.begin(), m_cards.end(), card);
                if (at != m_cards.end())
                    refreshCard(card, int(at - m_cards.begin()));
                refreshFooter();
            });
            // The handlers hold the draft by shared pointer, so it stays alive while it is being
            // taken out of m_drafts.
            connect(card, &DraftCard::removeRequested, this, [this, draft] { removeDraft(draft); });
            connect(card, &DraftCard::splitRequested, this,
                    [this, draft](int afterField) { splitDraft(draft, afterField); });
        }
        m_cards.push_back(card);
    }
    for (DraftCard *card : old) {
        m_priced.erase(card->draft().get());
        card->hide();
        // The removal may come from a signal of this very card, so the card must not be deleted
        // before that signal has returned. Hiding it first takes it off the screen at once.
        card->deleteLater();
    }
    // All cards leave the layout before they are added again, so the layout's order follows
    // m_drafts even when a new card belongs between two kept ones.
    for (DraftCard *card : m_cards)
        m_cardsLayout->removeWidget(card);
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        m_cardsLayout->addWidget(m_cards[i]);
        m_cards[i]->setParent(m_cardsLayout->parentWidget());
        // The base class is named because DraftCard has a show of its own with arguments, which
        // hides this one.
        m_cards[i]->QWidget::show();
        refreshCard(m_cards[i], int(i));
    }
    refreshFooter();
}

void SketchImportPage::refreshCard(DraftCard *card, int index)
{
    if (!m_system)
        return;
    const catalog::ConfiguredItem &item = pricedCached(card->draft());
    const catalog::Catalog &cat = *m_catalog;
    // The position of m_system within the list gives the index of its geometry, so catalogSystems
    // must follow the order of systems. Where it is shorter, a default geometry is used.
    const std::size_t systemIndex = std::size_t(m_system - cat.systems().data());
    const engine::SystemGeometry geometry = systemIndex < cat.catalogSystems().size()
                                                ? cat.catalogSystems()[systemIndex].geometry
                                                : engine::SystemGeometry{};
    card->show(index, geometry, item.quote.total, item.name, catalog::glassLook(m_glass->name));
}

void SketchImportPage::refreshFooter()
{
    const l10n::S &s = sketchS();
    const int count = int(m_drafts.size());
    m_count->setText(s.count(count, l10n::nouns::positions) + QStringLiteral(" · ") + shared::euro(total()));
    m_add->setText(texts::addPositions(s, count));
    m_footer->setVisible(!m_error && !m_reading && count > 0);
}

// Removing the last draft hides the footer but keeps the content in view, as rebuildCards does not
// set an error.
void SketchImportPage::removeDraft(const std::shared_ptr<DraftPosition> &draft)
{
    m_drafts.erase(std::remove(m_drafts.begin(), m_drafts.end(), draft), m_drafts.end());
    rebuildCards();
}

void SketchImportPage::splitDraft(const std::shared_ptr<DraftPosition> &draft, int afterField)
{
    const auto at = std::find(m_drafts.begin(), m_drafts.end(), draft);
    // Both parts must keep at least one column: of three columns, a split after 1 or 2 is
    // accepted, while 0 and 3 are ignored.
    if (at == m_drafts.end() || afterField < 1 || afterField >= int(draft->columns.size()))
        return;
    auto moved = std::make_shared<DraftPosition>(draft->splitAt(afterField));
    // The new part's height is marked uncertain, so it counts as a value still to be checked.
    moved->addUncertain(QStringLiteral("height"));
    // The new draft goes right behind the one it came from, so the cards keep the order of the
    // sketch.
    m_drafts.insert(at + 1, moved);
    // The split draft's card shows its new fields.
    for (DraftCard *card : m_cards) {
        if (card->draft() == draft) {
            // Without its card, the old draft gets a new one from rebuildCards. Its cached price
            // needs no removal, as the changed design gives another key. The loop must end here,
            // since the erase invalidates its iterators.
            m_cards.erase(std::find(m_cards.begin(), m_cards.end(), card));
            card->hide();
            card->deleteLater();
            break;
        }
    }
    rebuildCards();
}

// Prices every draft anew with the materials now chosen and hands the items over in the order of
// the cards, with the stored reading's id if there is one.
void SketchImportPage::add()
{
    if (m_drafts.empty() || !m_system)
        return;
    SketchOutcome outcome;
    outcome.readId = m_readId;
    for (const auto &draft : m_drafts)
        outcome.items.push_back(priced(*draft));
    emit finished(outcome);
}

void SketchImportPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePhoto();
}

// Puts the photo beside the list on a wide page and inside it on a narrow one. The parent tests
// make the move happen just when the width crosses kWide, not on every resize.
void SketchImportPage::placePhoto()
{
    const bool wide = width() >= kWide;
    auto *photoColumn = static_cast<QVBoxLayout *>(m_photoSide->layout());
    if (wide && m_photo->parentWidget() != m_photoSide) {
        m_list->removeWidget(m_photo);
        photoColumn->addWidget(m_photo);
        // The narrow layout fixes the height, which sets both the minimum and the maximum, so both
        // are released for the photo to fill its column again.
        m_photo->setMinimumHeight(0);
        m_photo->setMaximumHeight(QWIDGETSIZE_MAX);
    } else if (!wide && m_photo->parentWidget() == m_photoSide) {
        photoColumn->removeWidget(m_photo);
        m_photo->setParent(m_materials->parentWidget());
        // Index 1 is the place after the materials card and before the drafts' layout.
        m_list->insertWidget(1, m_photo);
        m_photo->setFixedHeight(280);
    }
    m_photoSide->setVisible(wide);
    // setParent hides a widget, so the photo has to be shown again after a move.
    m_photo->show();
    m_list->setContentsMargins(wide ? 12 : 16, wide ? 24 : 16, wide ? 24 : 16, 24);
}

namespace {

/** The window that holds the sketch page over the whole host window. */
class SketchPageWindow : public QDialog
{
public:
    // Takes over the page as its child, so deleting the window deletes the page too. The filter on
    // the host lets the window follow it when it is moved or resized.
    SketchPageWindow(QWidget *host, SketchImportPage *page) : QDialog(host), m_host(host)
    {
        setObjectName(QStringLiteral("sketchWindow"));
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setWindowModality(Qt::WindowModal);
        setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        page->setParent(this);
        layout->addWidget(page);
        host->installEventFilter(this);
        cover();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            cover();
        return QDialog::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), theme::Theme::colors().bg); }
    // Escape does not drop a checked sketch; the close button does.
    void reject() override {}

private:
    // A dialog is a top-level window and is placed in screen coordinates, so the host's corner is
    // mapped first.
    void cover() { setGeometry(QRect(m_host->mapToGlobal(QPoint(0, 0)), m_host->size())); }

    QWidget *m_host;
};

} // namespace

// Takes charge of the page, which has no parent yet, and returns what its finished signal brings.
// On every way out the page is handed to a window or deleted here.
QCoro::Task<std::optional<SketchOutcome>> openSketchPage(QWidget *context, SketchImportPage *page)
{
    if (auto answer = shared::DialogSeam::take(texts::positionsFromPhoto(sketchS()))) {
        // The page stays alive to finish its reading and storing; it is nobody's now.
        page->hide();
        page->deleteLater();
        // An answer without content stands for a cancelled dialog. One with content must hold a
        // SketchOutcome, or the cast throws.
        if (!*answer)
            co_return std::nullopt;
        co_return std::any_cast<SketchOutcome>(**answer);
    }
    QWidget *host = shared::hostWindow(context);
    // Without a host no window would take the page over, so it has to be deleted at this point.
    if (!host) {
        delete page;
        co_return std::nullopt;
    }
    // The outcome starts empty, so a window that goes away without the signal counts as cancelled.
    // It is shared because the handler and this coroutine both need it.
    auto outcome = std::make_shared<std::optional<SketchOutcome>>();
    QPointer<SketchPageWindow> window = new SketchPageWindow(host, page);
    // This signal is what closes the window, as its reject does nothing. The dialog ends as
    // accepted even on close; the caller tells the two apart by the outcome.
    QObject::connect(page, &SketchImportPage::finished, window,
                     [outcome, window](const std::optional<SketchOutcome> &result) {
                         *outcome = result;
                         if (window)
                             window->done(QDialog::Accepted);
                     });
    window->open();
    co_await shared::dialogFinished(window);
    // The window is a child of the host and may have been destroyed with it during the wait, which
    // the QPointer shows.
    if (window)
        window->deleteLater();
    co_return *outcome;
}

// Lets the user pick a file, makes a picture of it for the page and opens the page. context is
// tested after each wait for the picker or the PDF, since it may be gone by then.
QCoro::Task<std::optional<SketchOutcome>> importFromPhoto(QWidget *context, QString quoteId, data::Repo &repo,
                                                          std::shared_ptr<const catalog::Catalog> catalog)
{
    const QPointer<QWidget> alive(context);
    const std::optional<QString> path = co_await shared::pickFileToOpen(
        context, texts::positionsFromPhoto(sketchS()) + QStringLiteral(" · file"), pickerFilter(),
        QStringLiteral("sketchPicker"));
    if (!alive || !path)
        co_return std::nullopt;
    const shared::ReadFile file = shared::readFileAtMost(*path, kMaxPickedFile);
    if (file.tooLarge) {
        shared::showMToast(context, texts::fileTooLarge(sketchS()), true);
        co_return std::nullopt;
    }
    // A file that gave no bytes ends the import without a message; one above the limit has already
    // been told by the toast.
    if (file.bytes.isEmpty())
        co_return std::nullopt;
    SketchSource source;
    if (isPdfFile(*path, file.bytes)) {
        // The first page alone becomes the picture, while the whole document is kept for the
        // reader below. Rendering runs off the thread, and an empty result tells of a page that
        // couldn't be made.
        auto firstPage = [bytes = file.bytes]() -> QByteArray {
            const std::optional<QImage> page = drawing::firstPdfPage(bytes);
            return page ? drawing::encodeImage(*page, "PNG") : QByteArray();
        };
        QByteArray png = co_await data::runOffThread(std::move(firstPage));
        if (!alive)
            co_return std::nullopt;
        if (png.isEmpty()) {
            shared::showMToast(context, texts::pdfNotOpened(sketchS()), true);
            co_return std::nullopt;
        }
        source.photo = std::move(png);
        source.pdf = file.bytes;
    } else {
        source.photo = file.bytes;
    }
    auto *page = new SketchImportPage(repo, std::move(catalog), std::move(quoteId), std::move(source));
    co_return co_await openSketchPage(context, page);
}

// Opens a reading that is already stored, so the page can show it without asking the reader.
// Fields of the wrong type are passed over, and without a photo the view shows its empty frame.
QCoro::Task<std::optional<SketchOutcome>> openSavedSketch(QWidget *context, QString quoteId, data::Repo &repo,
                                                          std::shared_ptr<const catalog::Catalog> catalog,
                                                          Json read)
{
    SketchSource source;
    if (read.is_object()) {
        if (const auto photo = read.find("photo"); photo != read.end() && photo->is_string())
            source.photo = QByteArray::fromBase64(QByteArray::fromStdString(photo->get<std::string>()));
        if (const auto id = read.find("id"); id != read.end() && id->is_string())
            source.readId = QString::fromStdString(id->get<std::string>());
        // Without a "result" a JSON null is set, which still counts as a result. The page then
        // shows the failed reading with "Try again" and does not start a read on its own.
        source.result = read.contains("result") ? read["result"] : Json();
    }
    auto *page = new SketchImportPage(repo, std::move(catalog), std::move(quoteId), std::move(source));
    co_return co_await openSketchPage(context, page);
}

} // namespace mirovel::features::quotes
