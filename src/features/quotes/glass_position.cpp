/*
 * Turns what the user types about a pane of glass into a GlassEntry and shows stored glass
 * positions as rows. GlassForm settles its starting values and type first, then builds its widgets
 * and calls refresh() once; later edits lead back to refresh(). Both refresh() and save() go
 * through entry(), so the save buttons are enabled under the conditions that let a line be saved.
 * showGlassDialog() wraps the form and returns the saved line, while GlassRow works from a stored
 * item alone and reports menu choices as signals. Fields hold centimetres, the data millimetres.
 */
#include "features/quotes/glass_position.h"

#include "engine/rounding.h"
#include "features/quotes/position_row.h"
#include "features/quotes/position_texts.h"
#include "features/quotes/quotes_texts.h"
#include "l10n/glass_texts.h"
#include "l10n/strings_scope.h"
#include "shared/dropdown.h"
#include "shared/flow_layout.h"
#include "shared/formats.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_dialog.h"
#include "shared/m_label.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace mirovel::features::quotes {

namespace {

using theme::ColorRole;
using theme::MText;

// Upper limit for width and height in the unit of the fields: 1000 cm is 10,000 mm, the limit the
// sheet import also states. entry() still accepts exactly 1000.
constexpr double kMaxCm = 1000;

// This text also fills the price field, and entry() reads it back with readDecimal(), so the
// format has to stay one that readDecimal() understands.
QString priceText(double price)
{
    return l10n::glassPriceM2(price);
}

// Catalogue ids and names are std::string, the form and the stored lines use QString; the bytes
// are read as UTF-8.
QString qstr(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

data::Repo::GlassInput glassInput(const GlassEntry &entry)
{
    // The flag `another` is left out: it tells the caller how the dialog was closed and is no part
    // of the line.
    data::Repo::GlassInput input;
    input.glassId = entry.glassId;
    input.name = entry.name;
    input.width = entry.widthMm;
    input.height = entry.heightMm;
    input.pricePerM2 = entry.priceM2;
    input.costPerM2 = entry.costM2;
    input.pieces = entry.pieces;
    return input;
}

std::optional<double> readDecimal(const QString &text)
{
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char(' '));
    // A comma decides what points mean, and the points must go before the comma becomes one, or
    // the decimal point would be removed too. Without a comma a point stays decimal, so "1.234" is
    // 1.234. Two commas, as in "1,2,3", give "1.2.3", which fails to parse.
    if (cleaned.contains(QLatin1Char(','))) {
        cleaned.remove(QLatin1Char('.'));
        cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

std::vector<engine::GlassRef> glassChoices(const std::vector<engine::GlassRef> &glass)
{
    std::vector<engine::GlassRef> types = glass;
    // A stable partition keeps the catalogue order inside both groups, which a plain partition
    // would not. It works on a copy, so the caller's list keeps its order.
    std::stable_partition(types.begin(), types.end(),
                          [](const engine::GlassRef &type) { return type.favourite; });
    return types;
}

QString glassDialogTitle(bool editing)
{
    // showGlassDialog() asks for the editing title for a stored item alone, so correcting an
    // imported draft runs under the title for adding.
    const l10n::S &s = l10n::currentS();
    return editing ? texts::editGlass(s) : texts::addGlass(s);
}

GlassForm::GlassForm(std::vector<engine::GlassRef> types, std::optional<GlassEntry> draft,
                     std::optional<data::QuoteItem> item, std::optional<QString> lastGlassId, QWidget *parent)
    : QWidget(parent), m_types(std::move(types)), m_draft(std::move(draft)), m_item(std::move(item))
{
    setObjectName(QStringLiteral("glassForm"));
    const l10n::S &s = l10n::currentS();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Without types a new or imported line gets the hint alone, and the field pointers stay null;
    // entry() tests m_width for this case. A stored item still gets the whole form, because it
    // brings its own name, id and price.
    if (m_types.empty() && !m_item) {
        auto *hint = new shared::MLabel(texts::glassNoTypes(s), MText::body(), ColorRole::ink2, this);
        hint->setObjectName(QStringLiteral("glassNoTypes"));
        hint->setWordWrap(true);
        column->addWidget(hint);
        return;
    }
    // Must run before buildType(): it also sets m_typeId, which the drop-down needs to select its
    // starting entry.
    const StartValues start = startValues(lastGlassId);
    buildType(column);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    m_width = addField(grid, "glassWidth", texts::width(s), start.width, QStringLiteral("cm"), false, 0, 0);
    m_height =
        addField(grid, "glassHeight", texts::height(s), start.height, QStringLiteral("cm"), false, 0, 1);
    m_pieces = addField(grid, "glassPieces", texts::piecesLabel(s), start.pieces, QString(), true, 1, 0);
    m_price =
        addField(grid, "glassPrice", texts::pricePerM2(s), start.price, QStringLiteral("€"), false, 1, 1);
    column->addLayout(grid);
    column->addSpacing(16);
    buildSummary(column);
    buildButtons(column);

    // `activated` fires for a choice by the user and not for setCurrentIndex(), so preselecting a
    // type does not run chooseType() and replace the starting price.
    connect(m_type, &QComboBox::activated, this, &GlassForm::chooseType);
    // Enter moves on from width to height to pieces, and from pieces or price it saves. QLineEdit
    // sends returnPressed only for text its validator accepts; both patterns match empty text, so
    // Enter works in an empty field too.
    connect(m_width, &QLineEdit::returnPressed, m_height, qOverload<>(&QWidget::setFocus));
    connect(m_height, &QLineEdit::returnPressed, m_pieces, qOverload<>(&QWidget::setFocus));
    connect(m_pieces, &QLineEdit::returnPressed, this, [this] { save(false); });
    connect(m_price, &QLineEdit::returnPressed, this, [this] { save(false); });
    // Focus waits for the next turn of the event loop, when the form can already sit in its
    // dialog. With m_width as the context the call is dropped if the field is gone by then.
    QTimer::singleShot(0, m_width, qOverload<>(&QWidget::setFocus));
    // The fields got their text before their textChanged was connected, so the summary and the
    // save buttons need this first update.
    refresh();
}

GlassForm::StartValues GlassForm::startValues(const std::optional<QString> &lastGlassId)
{
    // A stored or remembered id may belong to a type that is no longer offered; m_typeId is set to
    // such an id in none of the branches below.
    const auto hasType = [this](const QString &id) {
        return std::any_of(m_types.begin(), m_types.end(),
                           [&](const engine::GlassRef &type) { return qstr(type.id) == id; });
    };
    StartValues start;
    if (m_item) {
        if (hasType(m_item->meta.glass))
            m_typeId = m_item->meta.glass;
        // Sizes, pieces and price come from the stored line even when its type is still offered,
        // so opening it does not move it to the catalogue's current price.
        start.width = l10n::glassCm(m_item->design.width());
        start.height = l10n::glassCm(m_item->design.height());
        start.pieces = QString::number(m_item->qty);
        start.price = priceText(m_item->design.m2Price());
    } else if (m_draft) {
        if (hasType(m_draft->glassId))
            m_typeId = m_draft->glassId;
        start.width = l10n::glassCm(m_draft->widthMm);
        start.height = l10n::glassCm(m_draft->heightMm);
        start.pieces = QString::number(m_draft->pieces);
        start.price = priceText(m_draft->priceM2);
    } else {
        // The last type used wins if it is still offered, else the first one. Width and height
        // stay empty, so a new line cannot be saved before they are typed.
        if (lastGlassId && hasType(*lastGlassId))
            m_typeId = *lastGlassId;
        else if (!m_types.empty())
            m_typeId = qstr(m_types.front().id);
        if (const engine::GlassRef *chosen = type())
            start.price = priceText(chosen->priceM2);
    }
    return start;
}

shared::MLabel *GlassForm::caption(const QString &text)
{
    return new shared::MLabel(text.toUpper(), MText::overline(), ColorRole::ink3, this);
}

/** The caption and the drop-down of the glass types, on the starting type. */
void GlassForm::buildType(QVBoxLayout *column)
{
    column->addWidget(caption(texts::glassCaption(l10n::currentS())));
    column->addSpacing(6);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("glassType"));
    // Long type names are cut, never widen the dialog past its card.
    shared::fitDropdown(m_type);
    // Items are added in the order of m_types, so an index of the drop-down is also an index into
    // m_types. chooseType() depends on that.
    for (const engine::GlassRef &type : m_types)
        m_type->addItem(qstr(type.name) + QStringLiteral(" · ") + priceText(type.priceM2) +
                            QStringLiteral(" €/m²"),
                        qstr(type.id));
    // When the line's own type is not offered nothing is selected, and its stored or read name
    // stands in as the placeholder.
    const QString hintName = m_item ? m_item->name : (m_draft ? m_draft->name : QString());
    shared::setDropdownPlaceholder(m_type, hintName);
    // Adding items to an empty combo box selects the first one; this clears that, so a line
    // without a matching type does not appear to have one.
    m_type->setCurrentIndex(-1);
    for (int i = 0; i < int(m_types.size()); ++i) {
        if (m_typeId && qstr(m_types[std::size_t(i)].id) == *m_typeId)
            m_type->setCurrentIndex(i);
    }
    column->addWidget(m_type);
    column->addSpacing(16);
}

QLineEdit *GlassForm::addField(QGridLayout *grid, const char *name, const QString &label, const QString &text,
                               const QString &suffix, bool whole, int row, int col)
{
    auto *edit = new QLineEdit(text, this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFont(MText::numM().font());
    edit->setMinimumWidth(60);
    // Keeps letters and signs from being typed, so a minus cannot be entered. The pattern still
    // lets through text such as "1,2,3" or nothing at all; entry() judges the value.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(whole ? QStringLiteral("[0-9]*") : QStringLiteral("[0-9.,]*")), edit));
    auto *box = new QWidget(this);
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(edit, 1);
    if (!suffix.isEmpty())
        line->addWidget(new shared::MLabel(suffix, MText::body(), ColorRole::ink3, box));
    // A field takes two grid rows, the caption above its box: field row 1 fills grid rows 2 and 3.
    grid->addWidget(caption(label), row * 2, col);
    grid->addWidget(box, row * 2 + 1, col);
    connect(edit, &QLineEdit::textChanged, this, &GlassForm::refresh);
    return edit;
}

/** The area and the amount, on a sunken card. */
void GlassForm::buildSummary(QVBoxLayout *column)
{
    auto *summary = new shared::MCard(this);
    summary->setBackground(ColorRole::sunken);
    summary->setBorder(ColorRole::sunken, 0);
    summary->setRadius(8);
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(12, 10, 12, 10);
    m_summary = new shared::MLabel(MText::numS(), ColorRole::ink2, summary);
    m_summary->setObjectName(QStringLiteral("glassSummary"));
    m_amount = new shared::MLabel(MText::weight(MText::numM(), 500), ColorRole::ink, summary);
    m_amount->setObjectName(QStringLiteral("glassAmount"));
    summaryRow->addWidget(m_summary, 1);
    summaryRow->addWidget(m_amount);
    column->addWidget(summary);
    column->addSpacing(20);
}

/** "Cancel", for a new line "Save and add another", and "Save". */
void GlassForm::buildButtons(QVBoxLayout *column)
{
    const l10n::S &s = l10n::currentS();
    auto *buttons = new QWidget(this);
    auto *flow = new shared::FlowLayout(8, 8, false, buttons);
    flow->setRightAligned(true);
    auto *cancel = new shared::MButton(s.cancel(), shared::MButtonKind::secondary, buttons);
    cancel->setObjectName(QStringLiteral("glassCancel"));
    connect(cancel, &QAbstractButton::clicked, this, &GlassForm::cancelled);
    flow->addWidget(cancel);
    // A second line makes sense only while adding, so an edited item or a draft leaves m_another
    // null, and refresh() has to test it.
    if (!m_item && !m_draft) {
        m_another = new shared::MButton(texts::saveAndAnother(s), shared::MButtonKind::secondary, buttons);
        m_another->setObjectName(QStringLiteral("glassAnother"));
        connect(m_another, &QAbstractButton::clicked, this, [this] { save(true); });
        flow->addWidget(m_another);
    }
    m_save = new shared::MButton(s.save(), shared::MButtonKind::accent, buttons);
    m_save->setObjectName(QStringLiteral("glassSave"));
    connect(m_save, &QAbstractButton::clicked, this, [this] { save(false); });
    flow->addWidget(m_save);
    column->addWidget(buttons);
}

// Null while no offered type is chosen. The pointer leads into m_types, which is filled in the
// constructor and not changed afterwards, so it holds as long as the form does.
const engine::GlassRef *GlassForm::type() const
{
    if (!m_typeId)
        return nullptr;
    for (const engine::GlassRef &type : m_types) {
        if (qstr(type.id) == *m_typeId)
            return &type;
    }
    return nullptr;
}

void GlassForm::chooseType(int index)
{
    // Qt reports "no selection" as -1, and callers may pass an index of their own; anything
    // outside the list leaves the form as it is.
    if (index < 0 || index >= int(m_types.size()))
        return;
    const engine::GlassRef &chosen = m_types[std::size_t(index)];
    m_typeId = qstr(chosen.id);
    // Brings the drop-down along when the call came from code. After a choice by the user it
    // already shows this index.
    if (m_type->currentIndex() != index)
        m_type->setCurrentIndex(index);
    // A corrected line keeps the price read from the sheet.
    if (!(m_draft && m_draft->priceM2 > 0))
        m_price->setText(priceText(chosen.priceM2));
    // With the type settled, typing goes on at the width. refresh() is called directly because
    // textChanged stays silent when the new price text equals the old one, while the type behind
    // the line has changed.
    m_width->setFocus();
    refresh();
}

std::optional<GlassEntry> GlassForm::entry(bool another) const
{
    if (!m_width)
        return std::nullopt;
    const std::optional<double> width = readDecimal(m_width->text());
    const std::optional<double> height = readDecimal(m_height->text());
    const std::optional<double> price = readDecimal(m_price->text());
    bool piecesOk = false;
    // toInt() fails for empty text and for numbers too large for an int, so both leave the line
    // incomplete instead of giving a wrong count.
    const int pieces = m_pieces->text().trimmed().toInt(&piecesOk);
    if (!width || !height || !price || !piecesOk)
        return std::nullopt;
    if (*width <= 0 || *height <= 0 || pieces < 1 || *width > kMaxCm || *height > kMaxCm)
        return std::nullopt;
    // The chosen type names the line. Without one, an edited item or a draft keeps its own name,
    // and further down its own id, so changing only the size of such a line does not cut its link
    // to the glass it was stored with.
    const engine::GlassRef *chosen = type();
    QString name;
    if (chosen)
        name = qstr(chosen->name);
    else if (m_item)
        name = m_item->name;
    else if (m_draft)
        name = m_draft->name;
    // Reached by a draft or an item that has neither an offered type nor a name of its own;
    // choosing a type makes it complete.
    if (name.isEmpty())
        return std::nullopt;
    GlassEntry entry;
    if (chosen)
        entry.glassId = qstr(chosen->id);
    else if (m_item)
        entry.glassId = m_item->meta.glass;
    else if (m_draft)
        entry.glassId = m_draft->glassId;
    entry.name = name;
    // Centimetres become whole millimetres: 120.54 cm is 1205.4 mm and is kept as 1205. The range
    // was tested on the typed value before this.
    entry.widthMm = engine::roundMm(*width * 10);
    entry.heightMm = engine::roundMm(*height * 10);
    entry.pieces = pieces;
    entry.priceM2 = *price;
    // The cost follows the chosen type and not the typed price. A line that only keeps its old
    // name has no type to take a cost from, so the cost is left unset.
    entry.costM2 = chosen ? chosen->costM2 : std::nullopt;
    entry.another = another;
    return entry;
}

void GlassForm::refresh()
{
    const std::optional<GlassEntry> line = entry();
    // An incomplete line shows the prompt for the sizes and no amount, so no figure from an
    // earlier, valid input stays on screen.
    if (!line) {
        m_summary->setText(texts::typeSizes(l10n::currentS()));
        m_amount->clear();
    } else {
        const double area = l10n::glassAreaOf(line->widthMm, line->heightMm, line->pieces);
        m_summary->setText(l10n::glassM2(area) + QStringLiteral(" m² × ") + priceText(line->priceM2) +
                           QStringLiteral(" €"));
        // Only the final product is rounded to cents; the area and the typed price enter it
        // unrounded by this method.
        m_amount->setText(shared::euro(engine::round2(area * line->priceM2)));
    }
    if (m_another)
        m_another->setEnabled(line.has_value());
    m_save->setEnabled(line.has_value());
}

void GlassForm::save(bool another)
{
    // Enter in the pieces or price field gets here even while the buttons are disabled, so the
    // line is tested again and an incomplete one is ignored.
    if (const std::optional<GlassEntry> line = entry(another))
        emit saved(*line);
}

QCoro::Task<std::optional<GlassEntry>> showGlassDialog(QWidget *context, std::vector<engine::GlassRef> types,
                                                       std::optional<GlassEntry> draft,
                                                       std::optional<data::QuoteItem> item,
                                                       std::optional<QString> lastGlassId)
{
    const QString title = glassDialogTitle(item.has_value());
    auto *form = new GlassForm(std::move(types), std::move(draft), std::move(item), std::move(lastGlassId));
    // The dialog does not exist yet when these handlers are connected, so they look it up when the
    // signal arrives. Cancelling rejects it, which ends the call below without a line.
    QObject::connect(form, &GlassForm::saved, form, [form](const GlassEntry &entry) {
        if (shared::MDialog *dialog = shared::MDialog::of(form))
            dialog->closeWith(entry);
    });
    QObject::connect(form, &GlassForm::cancelled, form, [form] {
        if (shared::MDialog *dialog = shared::MDialog::of(form))
            dialog->reject();
    });
    co_return co_await shared::showMDialog<GlassEntry>(context, form, title);
}

QString GlassRow::figures(const data::QuoteItem &item)
{
    // The area covers all pieces of the line, not one pane. The amount is the stored line total
    // and is not computed again here.
    const double area = l10n::glassAreaOf(item.design.width(), item.design.height(), item.qty);
    return l10n::glassM2(area) + QStringLiteral(" m² × ") + priceText(item.design.m2Price()) +
           QStringLiteral(" €/m² = ") + shared::euro(item.lineTotal);
}

namespace {

/** The name, the size (narrow: with the pieces) and, narrow, the figures. */
QVBoxLayout *glassNameColumn(QWidget *row, const data::QuoteItem &item, bool compact, const l10n::S &s)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *name = new shared::MLabel(MText::weight(MText::body(), 500), ColorRole::ink, row);
    name->setObjectName(QStringLiteral("glassName"));
    name->setText(item.name);
    // A glass named at length (the catalogue's, or typed) is cut to the row, whole under the pointer.
    name->setElided(true);
    // Lets the layout shrink a long name to 40 px; the text is then cut instead of pushing the
    // other columns out of the row.
    name->setMinimumWidth(40);
    column->addWidget(name);
    const QString size = l10n::glassSize(item.design.width(), item.design.height());
    auto *sizeLabel = new shared::MLabel(compact ? size + QStringLiteral(" · ") + s.pieces(item.qty) : size,
                                         MText::numS(), ColorRole::ink2, row);
    sizeLabel->setObjectName(QStringLiteral("glassSize"));
    column->addWidget(sizeLabel);
    if (compact) {
        auto *figures = new shared::MLabel(GlassRow::figures(item), MText::numS(), ColorRole::ink, row);
        figures->setObjectName(QStringLiteral("glassFigures"));
        column->addWidget(figures);
    }
    return column;
}

/** The wide row's columns: pieces, area, price per m² and amount. */
void addGlassCells(QWidget *row, QHBoxLayout *line, const data::QuoteItem &item, const l10n::S &s)
{
    // Fixed widths and right alignment make the figures of separate rows line up, although each
    // row has a layout of its own.
    const auto cell = [row, line](const char *objectName, const QString &text, const theme::MTextStyle &style,
                                  ColorRole role, int width) {
        auto *value = new shared::MLabel(text, style, role, row);
        value->setObjectName(QString::fromLatin1(objectName));
        value->setFixedWidth(width);
        value->setAlignment(Qt::AlignRight | Qt::AlignTop);
        line->addWidget(value, 0, Qt::AlignTop);
    };
    const double area = l10n::glassAreaOf(item.design.width(), item.design.height(), item.qty);
    cell("glassPieces", s.pieces(item.qty), MText::num(), ColorRole::ink, 60);
    cell("glassArea", l10n::glassM2(area) + QStringLiteral(" m²"), MText::num(), ColorRole::ink, 100);
    cell("glassPrice", priceText(item.design.m2Price()) + QStringLiteral(" €/m²"), MText::num(),
         ColorRole::ink2, 110);
    cell("glassTotal", shared::euro(item.lineTotal), MText::weight(MText::num(), 500), ColorRole::ink, 120);
}

} // namespace

GlassRow::GlassRow(const data::QuoteItem &item, bool last, bool readOnly, bool compact, QWidget *parent)
    : PositionRowFrame(item.id, last, readOnly, parent)
{
    const l10n::S &s = l10n::currentS();
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(0);
    auto *label = new shared::MLabel(item.position, MText::num(), ColorRole::ink, this);
    label->setObjectName(QStringLiteral("rowLabel"));
    // The same label width as in ItemRow, so the numbers of glass and other positions line up in
    // one list.
    label->setFixedWidth(34);
    line->addWidget(label, 0, Qt::AlignTop);
    // The name column has the stretch and takes the width the fixed columns leave. In compact form
    // it also holds pieces, area and amount, so no cells follow it.
    line->addLayout(glassNameColumn(this, item, compact, s), 1);
    if (!compact)
        addGlassCells(this, line, item, s);
    if (!readOnly) {
        line->addSpacing(8);
        // rowMenuButton() writes the popup through this pointer without testing it, so one has to
        // be passed although the row does not use it further. The popup belongs to the row.
        QMenu *menu = nullptr;
        const QList<std::pair<QString, QString>> entries = {{QStringLiteral("edit"), texts::edit(s)},
                                                            {QStringLiteral("dup"), s.duplicate()},
                                                            {QStringLiteral("del"), texts::deleteEntry(s)}};
        line->addWidget(rowMenuButton(this, &menu, entries,
                                      [this](const QString &value) {
                                          // The last branch stands for "del" and catches anything
                                          // not named before it; a new menu entry needs its own
                                          // branch above it, or choosing it would emit remove().
                                          if (value == u"edit")
                                              emit edit();
                                          else if (value == u"dup")
                                              emit duplicate();
                                          else
                                              emit remove();
                                      }),
                        0, Qt::AlignTop);
    }
}

} // namespace mirovel::features::quotes
