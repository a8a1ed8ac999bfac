/*
 * Shows one measured line as an editable or read-only card and draws what it stands for. The card
 * keeps its own copy of the line: input from its controls makes a changed copy that goes through
 * change(), which stores it, calls refresh() and hands it to the owner through the changed
 * callback. refresh() derives what depends on the line, such as the chosen tile, the small drawing
 * and the border. measuredConstruction supplies the drawing for both the tile and the larger
 * preview dialog. Apart from the card, leftOutBody and showLeftOutOfQuote present the lines a
 * quote cannot take.
 */
#include "features/field/measure_line_card.h"

#include "drawing/window_painter.h"
#include "engine/construction.h"
#include "engine/system_geometry.h"
#include "engine/text_rules.h"
#include "features/field/measure_icons.h"
#include "features/field/measure_texts.h"
#include "features/shell/shell_icons.h"
#include "l10n/strings_scope.h"
#include "shared/char_filter.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "shared/m_switch.h"
#include "shared/text_entry.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace mirovel::features::field {

namespace {

using theme::ColorRole;
using theme::MText;
namespace texts = measure_texts;

// The six offered kinds take 6 × 78 + 5 × 6 = 498 pixels with their spacing, so the strip scrolls
// in a narrower card.
constexpr int kTileWidth = 78;
constexpr int kStripHeight = 64;
// Millimetres of a size: five digits hold every opening of a building (up to 99.999 m).
constexpr std::size_t kSizeDigits = 5;

/** One kind of the kind strip: icon and short name on one line, drawn inverted when chosen. */
class KindTile : public QAbstractButton
{
public:
    KindTile(const QString &kind, QWidget *parent) : QAbstractButton(parent), m_kind(kind)
    {
        setObjectName(QStringLiteral("kind_") + kind);
        // A click on a checkable button flips its state by itself, even on the tile already
        // chosen; the card's refresh() sets it right afterwards.
        setCheckable(true);
        setFixedSize(kTileWidth, kStripHeight - 8);
        setCursor(Qt::PointingHandCursor);
        // Colours are read at each paint, so a theme change needs no more than a repaint.
        connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    }
    const QString &kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &c = theme::Theme::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards puts the one-pixel outline on pixel centres, so it is not smeared
        // over two rows.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor ink = isChecked() ? c.bg : c.ink;
        p.setPen(QPen(isChecked() ? c.ink : c.line, 1));
        p.setBrush(isChecked() ? c.ink : c.surface);
        p.drawRoundedRect(box, 8, 8);
        const QString name = MeasureLine::kindShort(l10n::currentS(), m_kind);
        const theme::MTextStyle &style = MText::label();
        constexpr qreal icon = 14;
        constexpr qreal gap = 3;
        // What is left for the name: 78 - 8 - 14 - 3 = 53 pixels, beyond which it is elided.
        const qreal room = width() - 8 - icon - gap;
        const QString shown = QFontMetricsF(style.font()).elidedText(name, Qt::ElideRight, room);
        const qreal advance = std::min(room, shared::textAdvance(style, shown));
        const qreal left = (width() - icon - gap - advance) / 2;
        p.drawPixmap(QPointF(left, (height() - icon) / 2.0),
                     shared::tintedIcon(measureKindIcon(MeasureLine::kindIcon(m_kind)), int(icon), ink,
                                        devicePixelRatioF()));
        // The extra pixel keeps a fractional text width from cutting off the last letter.
        shared::drawStyledText(p, QRectF(left + icon + gap, 0, advance + 1, height()),
                               Qt::AlignLeft | Qt::AlignVCenter, shown, style, ink);
    }

private:
    QString m_kind;
};

/** The line's number on a filled, rounded ground. */
class Badge : public QWidget
{
public:
    Badge(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
    {
        setProperty("shownText", text);
        // The width is taken from the text once, with 7 pixels free on each side, so the badge
        // suits only a text that does not change.
        setFixedSize(int(std::ceil(shared::textAdvance(MText::numS(), text))) + 14, 22);
        connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &c = theme::Theme::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.primary);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        shared::drawStyledText(p, QRectF(rect()), Qt::AlignCenter, m_text, MText::numS(), c.onPrimary);
    }

private:
    QString m_text;
};

/** A line drawn as the preview shows it: with its dimension chains, in a square. */
class PreviewCanvas : public QWidget
{
public:
    // Holds a share of the construction, so the drawing lives as long as the canvas shows it,
    // whatever happens to the line in the meantime.
    PreviewCanvas(std::shared_ptr<const engine::Construction> construction, QWidget *parent)
        : QWidget(parent), m_construction(std::move(construction))
    {
        setObjectName(QStringLiteral("measurePreviewDrawing"));
        setFixedSize(320, 320);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        drawing::WindowPainter(theme::Theme::colors(), m_construction).paint(p, QSizeF(size()));
    }

private:
    std::shared_ptr<const engine::Construction> m_construction;
};

QString whole(double millimetres)
{
    return QString::number(qint64(std::round(millimetres)));
}

} // namespace

// The body comes back without a parent, so the caller has to pass it to something that takes it
// over. Its labels are children of the body and go with it.
QWidget *leftOutBody(const QString &intro, const QStringList &lines)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *head = new shared::MLabel(intro, MText::body(), ColorRole::ink2, body);
    head->setObjectName(QStringLiteral("leftOutIntro"));
    head->setWordWrap(true);
    column->addWidget(head);
    auto *list = new shared::MLabel(lines.join(QLatin1Char('\n')), MText::num(), ColorRole::ink, body);
    list->setObjectName(QStringLiteral("leftOutLines"));
    list->setWordWrap(true);
    column->addWidget(list);
    return body;
}

void showLeftOutOfQuote(QWidget *context, const QStringList &lines)
{
    const l10n::S &s = l10n::currentS();
    // There is a single answer, so the dialog's result is not looked at.
    shared::showMDialog<bool>(context, leftOutBody(texts::leftOutIntro(s), lines), texts::leftOutTitle(s),
                              {shared::answerButton(s.close(), shared::MButtonKind::primary,
                                                    QStringLiteral("leftOutClose"), true)});
}

// Draws from the measurement alone: design() gets no shutter article, and the system geometry is
// read from a null JSON value. Each call builds a new, constant construction, so a widget that
// already shows one is not affected.
std::shared_ptr<const engine::Construction> measuredConstruction(const MeasureLine &line)
{
    return std::make_shared<const engine::Construction>(
        engine::Construction::of(line.design(), engine::SystemGeometry::fromJson(Json())));
}

// The stepper does not change its own number on a click: it emits the wanted value, and the owner
// answers with setValue(). Without that answer the old number stays.
MeasureStepper::MeasureStepper(int value, bool enabled, QWidget *parent)
    : QWidget(parent), m_value(value), m_enabled(enabled)
{
    setObjectName(QStringLiteral("lineQty"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    m_minus = new shared::MButton(QString(), shared::MButtonKind::ghost, this);
    m_minus->setObjectName(QStringLiteral("qtyMinus"));
    m_minus->setText(QStringLiteral("−"));
    m_minus->setButtonHeight(28);
    m_number = new shared::MLabel(MText::num(), ColorRole::ink, this);
    m_number->setObjectName(QStringLiteral("qtyValue"));
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setFixedWidth(36);
    m_plus = new shared::MButton(QString(), shared::MButtonKind::ghost, this);
    m_plus->setObjectName(QStringLiteral("qtyPlus"));
    m_plus->setIcon(shared::kitIcon(shared::KitIcon::plus));
    m_plus->setButtonHeight(28);
    row->addWidget(m_minus);
    row->addWidget(m_number);
    row->addWidget(m_plus);
    // The floor is one piece: at 1 the minus button asks for nothing.
    connect(m_minus, &QAbstractButton::clicked, this, [this] {
        if (m_enabled && m_value - 1 >= 1)
            emit changed(m_value - 1);
    });
    connect(m_plus, &QAbstractButton::clicked, this, [this] {
        if (m_enabled && m_value + 1 >= 1)
            emit changed(m_value + 1);
    });
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    refresh();
}

// Does not emit changed, so the owner can call it from its own handler for that signal without a
// loop.
void MeasureStepper::setValue(int value)
{
    m_value = value;
    refresh();
}

void MeasureStepper::refresh()
{
    m_number->setText(QString::number(m_value));
    // A disabled button shows the kit's muted look.
    m_minus->setEnabled(m_enabled && m_value - 1 >= 1);
    // At the largest int the button is off, because the click handler's m_value + 1 would overflow
    // there.
    m_plus->setEnabled(m_enabled && m_value < std::numeric_limits<int>::max());
}

void MeasureStepper::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::Theme::colors().line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

MeasurePreviewTile::MeasurePreviewTile(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("linePreview"));
    setFixedSize(92, 112);
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

// A null construction stands for a line that is not drawn, and caption, cursor and painting all go
// by it. The tile keeps no line of its own, so this must be called again after each change of the
// line.
void MeasurePreviewTile::setLine(const MeasureLine &line)
{
    m_construction = line.valid() ? measuredConstruction(line) : nullptr;
    setCursor(m_construction ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QString MeasurePreviewTile::caption() const
{
    const l10n::S &s = l10n::currentS();
    return m_construction ? texts::view(s) : texts::enterSizes(s);
}

void MeasurePreviewTile::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.line, 1));
    p.setBrush(c.sunken);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    if (!m_construction) {
        shared::drawStyledText(p, QRectF(rect()).adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap,
                               caption(), MText::bodyS(), c.ink3);
        return;
    }
    // The drawing takes 76 of 92 pixels, which leaves (92 - 76) / 2 = 8 on each side, and it ends
    // at 8 + 76 = 84, just above the caption row that starts at 86. Saving and restoring keeps
    // this shift away from the caption.
    p.save();
    p.translate((width() - 76) / 2.0, 8);
    drawing::WindowPainter(c, m_construction, {.compact = true, .showDimensions = false})
        .paint(p, QSizeF(76, 76));
    p.restore();
    const QString text = caption();
    const qreal advance = shared::textAdvance(MText::label(), text);
    // The 16 pixels are the 12-pixel icon and a gap of 4, so icon and text are centred as one
    // group.
    const qreal left = (width() - advance - 16) / 2;
    p.drawPixmap(QPointF(left, 90), shared::tintedIcon(shared::kitIcon(shared::KitIcon::search), 12, c.ink2,
                                                       devicePixelRatioF()));
    shared::drawStyledText(p, QRectF(left + 16, 86, advance + 1, 20), Qt::AlignLeft | Qt::AlignVCenter, text,
                           MText::label(), c.ink2);
}

// The order matters: the add steps create the tiles, the drawing, the shutter row and the size
// warning, and refresh() uses them without a check, so it can run only after the last step. The
// changed callback may already be called in here, before the owner has the finished card, so it
// must not rely on that pointer.
MeasureLineCard::MeasureLineCard(int index, const MeasureLine &line, bool readOnly, Actions actions,
                                 QWidget *parent)
    : MCard(parent), m_index(index), m_line(line), m_readOnly(readOnly), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("line_%1").arg(index));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);

    addHeader(column);
    addKindStrip(column);
    addSizesAndPieces(column);
    addShutter(column);
    addNote(column);
    connect(m_preview, &QAbstractButton::clicked, this, [this] { preview(); });
    refresh();
    // A line stored before its inputs were bound is kept as its inputs now show it.
    if (m_line != line && m_actions.changed)
        m_actions.changed(m_line);
}

// Tells the caller whether the limit changed the text, so that it can copy the field back into
// m_line itself. The fields are not connected at that point: going through change() would call
// refresh() while widgets it needs do not exist yet. The constructor reports the difference once
// at its end.
bool MeasureLineCard::bound(QLineEdit *edit, std::size_t most) const
{
    if (m_readOnly)
        return false; // shown whole, as stored
    const QString before = edit->text();
    shared::limitText(edit, most);
    return edit->text() != before;
}

/** The number, the room, and copy and delete for an editable line. */
void MeasureLineCard::addHeader(QVBoxLayout *column)
{
    const l10n::S &s = l10n::currentS();
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *badge = new Badge(QStringLiteral("P%1").arg(m_index + 1), this);
    badge->setObjectName(QStringLiteral("lineBadge"));
    header->addWidget(badge);
    auto *room = new QLineEdit(m_line.room, this);
    room->setObjectName(QStringLiteral("lineRoom"));
    room->setFrame(false);
    // The room sits in the card's header as its title: no box of its own.
    room->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    room->setFont(MText::weight(MText::body(), 500).font());
    room->setPlaceholderText(texts::roomHint(s));
    room->setReadOnly(m_readOnly);
    room->setInputMethodHints(Qt::ImhNoPredictiveText);
    // The room names the quote's position.
    if (bound(room, engine::textBounds::name))
        m_line.room = room->text();
    header->addWidget(room, 1);
    if (!m_readOnly) {
        auto *copy = new shared::MButton(QString(), shared::MButtonKind::ghost, this);
        copy->setObjectName(QStringLiteral("lineCopy"));
        copy->setIcon(measureIcon(MeasureIcon::copy));
        copy->setToolTip(texts::copy(s));
        copy->setButtonHeight(28);
        connect(copy, &QAbstractButton::clicked, this, [this] {
            if (m_actions.copy)
                m_actions.copy();
        });
        header->addWidget(copy);
        // Without a remove callback there is no delete button, so the owner decides whether a line
        // may go.
        if (m_actions.remove) {
            auto *remove = new shared::MButton(QString(), shared::MButtonKind::ghost, this);
            remove->setObjectName(QStringLiteral("lineRemove"));
            remove->setIcon(shell::shellIcon(QStringLiteral("trash")));
            remove->setToolTip(s.deleteLabel());
            remove->setButtonHeight(28);
            connect(remove, &QAbstractButton::clicked, this, [this] {
                if (m_actions.remove)
                    m_actions.remove();
            });
            header->addWidget(remove);
        }
    }
    column->addLayout(header);
    // Read-only fields are not limited, so they get no note.
    if (!m_readOnly)
        column->addWidget(shared::limitNote(room, this));
    // Room and note hold the text as typed; it is trimmed where a quote is made.
    connect(room, &QLineEdit::textEdited, this,
            [this](const QString &text) { change(m_line.copyWith({.room = text})); });
}

/** The strip of kinds, one tile each. */
void MeasureLineCard::addKindStrip(QVBoxLayout *column)
{
    auto *strip = new QScrollArea(this);
    strip->setObjectName(QStringLiteral("lineKinds"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setFixedHeight(kStripHeight);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tiles keep their own width instead of being squeezed into the strip, which is what makes
    // it scroll.
    strip->setWidgetResizable(false);
    strip->viewport()->setAutoFillBackground(false);
    auto *tiles = new QWidget;
    tiles->setAutoFillBackground(false);
    auto *tileRow = new QHBoxLayout(tiles);
    tileRow->setContentsMargins(0, 0, 0, 0);
    tileRow->setSpacing(6);
    // A stored balcony line, or one with an unknown code, matches none of these tiles, so none is
    // shown as chosen and its code stays until the user picks one.
    for (const QString &kind : MeasureLine::offeredKinds()) {
        auto *tile = new KindTile(kind, tiles);
        tileRow->addWidget(tile);
        m_kinds.append(tile);
        connect(tile, &QAbstractButton::clicked, this, [this, kind] {
            if (!m_readOnly)
                change(m_line.copyWith({.kind = kind}));
            // On a read-only card this takes back the check mark the click has just moved; on an
            // editable one it repeats what change() did.
            refresh();
        });
    }
    tiles->adjustSize();
    strip->setWidget(tiles);
    column->addWidget(strip);
}

/** Width, height and pieces beside the drawing. */
void MeasureLineCard::addSizesAndPieces(QVBoxLayout *column)
{
    const l10n::S &s = l10n::currentS();
    auto *middle = new QHBoxLayout;
    middle->setSpacing(12);
    auto *fields = new QVBoxLayout;
    fields->setSpacing(8);
    auto *sizes = new QHBoxLayout;
    sizes->setSpacing(8);
    const auto labelled = [this](const QString &label, QWidget *field) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(4);
        cell->addWidget(new shared::MLabel(label, MText::label(), ColorRole::ink2, this));
        auto *entry = new QHBoxLayout;
        entry->setSpacing(4);
        entry->addWidget(field, 1);
        entry->addWidget(new shared::MLabel(QStringLiteral("mm"), MText::bodyS(), ColorRole::ink3, this));
        cell->addLayout(entry);
        return cell;
    };
    // The fields show whole millimetres but m_line keeps the stored value: 1200.4 appears as 1200
    // and stays 1200.4 until the field is edited or changed by the limit.
    QLineEdit *width = sizeField(QStringLiteral("lineWidth"), m_line.width);
    QLineEdit *height = sizeField(QStringLiteral("lineHeight"), m_line.height);
    if (bound(width, kSizeDigits))
        m_line.width = width->text().toDouble();
    if (bound(height, kSizeDigits))
        m_line.height = height->text().toDouble();
    sizes->addLayout(labelled(s.width(), width), 1);
    auto *times = new shared::MLabel(QStringLiteral("×"), MText::numM(), ColorRole::ink3, this);
    sizes->addWidget(times, 0, Qt::AlignBottom);
    sizes->addLayout(labelled(s.height(), height), 1);
    fields->addLayout(sizes);
    // The input stops at five digits; what a system makes ends well before, and is said here.
    m_sizeBound = new shared::MLabel(texts::sizeBound(s), MText::bodyS(), ColorRole::danger, this);
    m_sizeBound->setObjectName(QStringLiteral("lineSizeBound"));
    m_sizeBound->setWordWrap(true);
    fields->addWidget(m_sizeBound);
    auto *piecesRow = new QHBoxLayout;
    piecesRow->setSpacing(8);
    piecesRow->addWidget(new shared::MLabel(texts::pieces(s), MText::body(), ColorRole::ink2, this));
    auto *stepper = new MeasureStepper(m_line.qty, !m_readOnly, this);
    piecesRow->addWidget(stepper);
    piecesRow->addStretch(1);
    fields->addLayout(piecesRow);
    middle->addLayout(fields, 1);
    m_preview = new MeasurePreviewTile(this);
    middle->addWidget(m_preview, 0, Qt::AlignTop);
    column->addLayout(middle);
    connect(width, &QLineEdit::textEdited, this,
            [this](const QString &text) { change(m_line.copyWith({.width = text.toDouble()})); });
    connect(height, &QLineEdit::textEdited, this,
            [this](const QString &text) { change(m_line.copyWith({.height = text.toDouble()})); });
    // The stepper is answered from m_line after change(), so number and line agree. As this
    // handler goes on after the owner's callback, the callback must not delete the card on the
    // spot.
    connect(stepper, &MeasureStepper::changed, this, [this, stepper](int qty) {
        change(m_line.copyWith({.qty = qty}));
        stepper->setValue(m_line.qty);
    });
}

/** The shutter switch, for the kinds that take one. */
void MeasureLineCard::addShutter(QVBoxLayout *column)
{
    const l10n::S &s = l10n::currentS();
    // A widget of its own lets refresh() hide the switch and its text together.
    m_shutterRow = new QWidget(this);
    auto *shutterLine = new QHBoxLayout(m_shutterRow);
    shutterLine->setContentsMargins(0, 0, 0, 0);
    shutterLine->setSpacing(10);
    m_shutter = new shared::MSwitch(m_shutterRow);
    m_shutter->setObjectName(QStringLiteral("lineShutter"));
    // Set before the signal is connected, so filling in the stored state does not count as a
    // change.
    m_shutter->setChecked(m_line.shutter);
    shutterLine->addWidget(m_shutter);
    shutterLine->addWidget(
        new shared::MLabel(texts::withShutter(s), MText::body(), ColorRole::ink, m_shutterRow));
    shutterLine->addStretch(1);
    column->addWidget(m_shutterRow);
    connect(m_shutter, &QAbstractButton::toggled, this, [this](bool on) {
        if (m_readOnly) {
            // The switch has already moved when this runs, so it is set back; the blocker keeps
            // that step from calling this handler again.
            const QSignalBlocker block(m_shutter);
            m_shutter->setChecked(m_line.shutter);
            return;
        }
        change(m_line.copyWith({.shutter = on}));
    });
}

/** The note, with its icon in front. */
void MeasureLineCard::addNote(QVBoxLayout *column)
{
    const l10n::S &s = l10n::currentS();
    auto *note = new QLineEdit(m_line.notes, this);
    note->setObjectName(QStringLiteral("lineNote"));
    note->setPlaceholderText(texts::noteHint(s));
    note->setReadOnly(m_readOnly);
    note->addAction(QIcon(shared::tintedIcon(measureIcon(MeasureIcon::note), 16, theme::Theme::colors().ink3,
                                             devicePixelRatioF())),
                    QLineEdit::LeadingPosition);
    if (bound(note, engine::textBounds::freeText))
        m_line.notes = note->text();
    column->addWidget(note);
    if (!m_readOnly)
        column->addWidget(shared::limitNote(note, this));
    connect(note, &QLineEdit::textEdited, this,
            [this](const QString &text) { change(m_line.copyWith({.notes = text})); });
}

QLineEdit *MeasureLineCard::sizeField(const QString &name, double value)
{
    // A size of 0 means not measured and shows as an empty field rather than a digit to delete
    // first.
    auto *field = new QLineEdit(value == 0 ? QString() : whole(value), this);
    field->setObjectName(name);
    // Only digits can be typed, so an entered size has no sign and no decimals. The field is the
    // validator's parent and frees it.
    field->setValidator(new shared::CharFilter(QStringLiteral("0123456789"), field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setFont(MText::numM().font());
    field->setReadOnly(m_readOnly);
    field->setMinimumWidth(70);
    return field;
}

// m_line is replaced before anything reads it: refresh() works from it, and the owner is told
// last, when the card already shows the new line.
void MeasureLineCard::change(const MeasureLine &line)
{
    m_line = line;
    refresh();
    if (m_actions.changed)
        m_actions.changed(m_line);
}

// Sets only what follows from m_line and leaves the text fields alone, so the cursor and
// half-typed text are not disturbed while the user types. It tells the owner nothing, so it can be
// repeated without effect outside the card.
void MeasureLineCard::refresh()
{
    for (QAbstractButton *tile : std::as_const(m_kinds)) {
        // The cast holds because addKindStrip puts nothing but KindTile objects into m_kinds.
        tile->setChecked(static_cast<KindTile *>(tile)->kind() == m_line.kind);
        tile->setEnabled(true);
    }
    m_preview->setLine(m_line);
    // The row goes by the code itself, so an unknown kind keeps it like a window. Hiding it leaves
    // m_line.shutter as it is: design() gives a door no box, and after a change back to a window
    // the switch still stands as before.
    m_shutterRow->setVisible(m_line.kind != u"shutter" && m_line.kind != u"door");
    m_sizeBound->setVisible(m_line.tooLarge());
    setBorder(m_line.valid() ? ColorRole::line : ColorRole::lineStrong, m_line.valid() ? 1 : 1.5);
}

void MeasureLineCard::preview()
{
    // The tile can be clicked even when it has no drawing, so the line is checked here; otherwise
    // the dialog would show the default 1300 × 1400 for a line without sizes.
    if (!m_line.valid())
        return;
    const l10n::S &s = l10n::currentS();
    QStringList heading{QStringLiteral("P%1").arg(m_index + 1)};
    if (const QString room = m_line.room.trimmed(); !room.isEmpty())
        heading << room;
    heading << MeasureLine::kindName(s, m_line.kind);
    QString sizes = whole(m_line.width) + QStringLiteral(" × ") + whole(m_line.height) +
                    QStringLiteral(" mm · ") + s.pieces(m_line.qty);
    if (m_line.shutter)
        sizes += QStringLiteral(" · ") + texts::withShutterLower(s);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("measurePreview"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *line = new shared::MLabel(sizes, MText::num(), ColorRole::ink2, body);
    line->setObjectName(QStringLiteral("measurePreviewSizes"));
    column->addWidget(line);
    column->addWidget(new PreviewCanvas(measuredConstruction(m_line), body), 0, Qt::AlignHCenter);
    auto *note = new shared::MLabel(texts::previewNote(s), MText::bodyS(), ColorRole::ink3, body);
    note->setObjectName(QStringLiteral("measurePreviewNote"));
    note->setWordWrap(true);
    column->addWidget(note);
    auto *close = new shared::MButton(s.close(), shared::MButtonKind::secondary);
    close->setObjectName(QStringLiteral("measurePreviewClose"));
    // The dialog is looked up at the click, because the button is made before the dialog exists.
    // When none is found, the click has no effect.
    connect(close, &QAbstractButton::clicked, close, [close] {
        if (shared::MDialog *dialog = shared::MDialog::of(close))
            dialog->closeWith(true);
    });
    shared::showMDialog<bool>(this, body, heading.join(QStringLiteral(" · ")), {close});
}

} // namespace mirovel::features::field
