/*
 * Shows a quote's service lines as rows of editable controls and turns each edit, addition or
 * removal into a complete new list. Data comes in through setLines(), which keeps a copy and
 * either builds the controls anew or, when only the lock differs, adjusts the existing ones. Edits
 * never touch that copy: the handlers alter a duplicate and emit changed, and the screen catches
 * up when the owner calls setLines() with the stored result. Two flags steer what can be edited,
 * and applyLock() is the one place that puts them on the controls, so it has to run after every
 * build.
 */
#include "features/quotes/services_block.h"

#include "engine/rounding.h"
#include "features/quotes/commit_text.h"
#include "features/quotes/position_texts.h"
#include "l10n/printed_names.h"
#include "l10n/strings_scope.h"
#include "shared/flow_layout.h"
#include "shared/formats.h"
#include "shared/keep_place.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_label.h"
#include "shared/mm_field.h"
#include "shared/overline.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirovel::features::quotes {

namespace {

using theme::ColorRole;
using theme::MText;

// The unit words as stored in a line, in the order of the unit menu. The first one is also what
// the menu shows for a unit that is not in this list.
const QStringList kUnits = {QStringLiteral("paushall"), QString::fromUtf8("copë"), QStringLiteral("m"),
                            QStringLiteral("m2")};

// Empties a layout for a new build. The widgets go by deleteLater() because a rebuild can start
// inside a signal of one of them, such as the click of an add button whose list comes straight
// back through setLines(); deleting the sender at once would crash. The layout items belong to the
// caller after takeAt() and are deleted here.
void clear(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

} // namespace

std::vector<data::QuoteService> withService(std::vector<data::QuoteService> lines, const QString &kind,
                                            int pieces, const l10n::S &s)
{
    data::QuoteService line;
    line.kind = kind;
    line.name = l10n::serviceKindName(s, kind);
    const bool transport = kind == u"transport";
    // With 7 pieces a "montim" line starts at 7 and a transport line at 1; with 0 pieces both
    // start at 1, so a new line never has quantity zero.
    line.qty = transport || pieces <= 0 ? 1 : pieces;
    line.unit = transport ? QStringLiteral("paushall") : QString::fromUtf8("copë");
    line.price = 0;
    lines.push_back(std::move(line));
    return lines;
}

double serviceAmount(const data::QuoteService &line)
{
    // For example 2.25 × 9.99 = 22.4775 gives 22.48.
    return engine::round2(line.qty * line.price);
}

ServicesBlock::ServicesBlock(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("servicesBlock"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_caption = new shared::Overline(QString(), this);
    m_caption->setObjectName(QStringLiteral("servicesCaption"));
    m_buttons = new QWidget;
    auto *flow = new shared::FlowLayout(8, 8, false, m_buttons);
    flow->setRightAligned(true);
    // The lock comes and goes with every change of the quote: the buttons keep their place
    // meanwhile, so the page below never moves.
    shared::keepPlaceWhenHidden(m_buttons);
    m_caption->setTrailing(m_buttons);
    column->addWidget(m_caption);
    m_hint = new shared::MLabel(MText::bodyS(), ColorRole::ink3, this);
    m_hint->setObjectName(QStringLiteral("servicesHint"));
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);
    auto *box = new shared::MCard(this);
    box->setObjectName(QStringLiteral("servicesBox"));
    box->setRadius(10);
    m_box = box;
    m_rows = new QVBoxLayout(box);
    m_rows->setContentsMargins(16, 8, 16, 8);
    m_rows->setSpacing(0);
    column->addWidget(box);
    // Labels, units and automatic names are translated while building, so a change of language
    // needs a full rebuild.
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, &ServicesBlock::rebuild);
    rebuild();
}

void ServicesBlock::setLines(std::vector<data::QuoteService> lines, int pieces, bool locked, bool readOnly)
{
    // Read-only implies locked, so code that asks only m_locked covers both cases.
    locked = locked || readOnly;
    // An equal list keeps the existing controls, along with anything typed into them that was not
    // stored. An owner that turns a change down therefore has to call restore(); passing the old
    // list again would not reset the fields.
    if (m_built && lines == m_lines && pieces == m_pieces) {
        // Only the lock changed, as at the start and end of every change of the quote: the controls
        // follow it where they are. Built anew, each new button would lay the whole page out again.
        if (locked != m_locked || readOnly != m_readOnly) {
            m_locked = locked;
            m_readOnly = readOnly;
            applyLock();
        }
        return;
    }
    m_lines = std::move(lines);
    m_pieces = pieces;
    m_locked = locked;
    m_readOnly = readOnly;
    rebuild();
}

void ServicesBlock::restore()
{
    if (m_built)
        rebuild();
}

void ServicesBlock::applyLock()
{
    // The strip of add buttons goes as a whole; which buttons it holds is decided in
    // rebuildButtons().
    m_buttons->setVisible(!m_locked);
    for (const LineControls &line : m_lineControls) {
        // Typing a description stops under either lock, while the field is told to show itself
        // read-only only when the quote is closed for good.
        line.name->editor()->setReadOnly(m_locked);
        line.name->showReadOnly(m_readOnly);
        // A change running keeps the numbers open to typing (they commit when left, after it);
        // a quote that can never change shows them read-only.
        line.qty->setReadOnly(m_readOnly);
        line.unit->setEnabled(!m_locked);
        line.price->setReadOnly(m_readOnly);
        line.remove->setVisible(!m_locked);
    }
}

// Emits a copy of the list with one line replaced. The handlers pass a line copied when the row
// was built; it still matches m_lines[index], because m_lines changes only in setLines(), which
// then rebuilds the rows.
void ServicesBlock::change(int index, const data::QuoteService &line)
{
    // The index check covers a row that is still waiting for its deletion after the list became
    // shorter.
    if (m_locked || index < 0 || index >= int(m_lines.size()))
        return;
    std::vector<data::QuoteService> lines = m_lines;
    lines[std::size_t(index)] = line;
    emit changed(std::move(lines));
}

namespace {

/** A number field of a service line, from 0 to `max`. */
struct LineNumber
{
    // The object name, line index included, such as servicePrice_0.
    QString name;
    QString label;
    double max = 0;
    int decimals = 0;
    QString suffix;
    double value = 0;
    int width = 0;
};

// Range and decimals are set before the value, so the field has its limits when the value arrives.
// Callers connect to changed only after this returns, so filling in the value does not come back
// as an edit.
shared::MmField *lineNumber(QWidget *row, const LineNumber &spec)
{
    auto *field = new shared::MmField(row);
    field->setObjectName(spec.name);
    field->setLabel(spec.label);
    field->setRange(0, spec.max);
    field->setDecimals(spec.decimals);
    if (!spec.suffix.isEmpty())
        field->setSuffix(spec.suffix);
    field->setValue(spec.value);
    field->setFieldWidth(spec.width);
    return field;
}

} // namespace

void ServicesBlock::rebuild()
{
    m_built = true;
    const l10n::S &s = l10n::currentS();
    m_caption->setText(texts::services(s));
    // Every control is built whether locked or not; applyLock() shows or hides what the lock takes.
    rebuildButtons(s);
    m_hint->setText(texts::servicesHint(s));
    m_hint->setVisible(m_lines.empty());
    m_box->setVisible(!m_lines.empty());
    clear(m_rows);
    // These pointers refer to widgets that clear() has just scheduled for deletion. They must go
    // before buildLine() appends the new ones, or applyLock() would reach the old controls.
    m_lineControls.clear();
    for (int i = 0; i < int(m_lines.size()); ++i)
        m_rows->addWidget(buildLine(s, i));
    applyLock();
}

/** One adding button per kind of service the quote has not got yet, and "Other service". */
void ServicesBlock::rebuildButtons(const l10n::S &s)
{
    clear(m_buttons->layout());
    for (const QString &kind : {QStringLiteral("transport"), QStringLiteral("demontim"),
                                QStringLiteral("montim"), QStringLiteral("other")}) {
        const bool other = kind == u"other";
        // The kind decides, not the description, so a renamed transport line still counts. A quote
        // with transport and montim lines gets the buttons for demontim and other; other stays on
        // offer however many such lines exist.
        if (!other && std::any_of(m_lines.begin(), m_lines.end(),
                                  [&](const data::QuoteService &line) { return line.kind == kind; }))
            continue;
        auto *add = new shared::MButton(other ? texts::otherService(s) : texts::serviceButton(s, kind),
                                        other ? shared::MButtonKind::ghost : shared::MButtonKind::secondary,
                                        m_buttons);
        add->setObjectName(QStringLiteral("addService_") + kind);
        add->setIcon(shared::kitIcon(shared::KitIcon::plus));
        // The lines, the piece count and the language are read at the click, not when the button
        // was built.
        connect(add, &QAbstractButton::clicked, this, [this, kind] {
            if (!m_locked)
                emit changed(withService(m_lines, kind, m_pieces, l10n::currentS()));
        });
        m_buttons->layout()->addWidget(add);
    }
}

/** Line `i`: its description, quantity, unit, unit price, amount and removal. */
QWidget *ServicesBlock::buildLine(const l10n::S &s, int i)
{
    // A reference here, but the handlers below capture it by value and so own a copy that outlives
    // the next replacement of m_lines.
    const data::QuoteService &line = m_lines[std::size_t(i)];
    const QString n = QString::number(i);
    auto *row = new QWidget(m_box);
    row->setObjectName(QStringLiteral("serviceRow_") + n);
    auto *flow = new shared::FlowLayout(12, 8, false, row);
    row->setContentsMargins(0, 8, 0, 8);

    // An automatic name reads in the screen's language; it is stored again only once edited.
    auto *name =
        new CommitText(QStringLiteral("serviceName_") + n, l10n::serviceName(line.kind, line.name, s),
                       texts::description(s), false, 1, row);
    name->setFixedWidth(260);
    connect(name, &CommitText::committed, this,
            [this, i, line](const QString &text) { change(i, line.copyWith(text)); });
    flow->addWidget(name);
    // Pieces take whole numbers, the other units two decimals: 2.5 fits a line in m, not one in
    // copë. A newly chosen unit changes this once setLines() brings it back and the row is
    // rebuilt.
    auto *qty = lineNumber(row, {QStringLiteral("serviceQty_") + n, texts::quantity(s), 9999,
                                 line.unit == QString::fromUtf8("copë") ? 0 : 2, QString(), line.qty, 80});
    // copyWith() takes description, quantity, unit and price in that order; std::nullopt stands
    // for a value that is not being changed.
    connect(qty, &shared::MmField::changed, this,
            [this, i, line](double value) { change(i, line.copyWith(std::nullopt, value)); });
    flow->addWidget(qty);
    QComboBox *unit = lineUnit(s, row, i);
    flow->addWidget(unit);
    auto *price = lineNumber(row, {QStringLiteral("servicePrice_") + n, texts::unitPrice(s), 999999, 2,
                                   QStringLiteral("€"), line.price, 120});
    connect(price, &shared::MmField::changed, this, [this, i, line](double value) {
        change(i, line.copyWith(std::nullopt, std::nullopt, std::nullopt, value));
    });
    flow->addWidget(price);

    // Computed from the stored line, so it follows a new quantity or price only with the rebuild,
    // not during typing.
    auto *amount = new shared::MLabel(shared::euro(serviceAmount(line)), MText::num(), ColorRole::ink, row);
    amount->setObjectName(QStringLiteral("serviceAmount_") + n);
    amount->setFixedWidth(100);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    flow->addWidget(amount);
    QWidget *remove = lineRemove(s, row, i);
    flow->addWidget(remove);
    // In the field order of LineControls, for applyLock() to find.
    m_lineControls.push_back({name, qty, unit, price, remove});
    return row;
}

QComboBox *ServicesBlock::lineUnit(const l10n::S &s, QWidget *row, int i)
{
    const data::QuoteService &line = m_lines[std::size_t(i)];
    auto *unit = new QComboBox(row);
    unit->setObjectName(QStringLiteral("serviceUnit_") + QString::number(i));
    unit->setFrame(false);
    // The entry shows the translated unit and carries the stored word as its data, which keeps the
    // saved value independent of the language.
    for (const QString &stored : kUnits)
        unit->addItem(l10n::serviceUnit(stored, s), stored);
    // An unknown unit gives index -1, raised to 0. That only affects the display: activated fires
    // on a user's choice, not on this call, so the stored unit stays until someone picks another.
    unit->setCurrentIndex(std::max<qsizetype>(0, kUnits.indexOf(line.unit)));
    connect(unit, &QComboBox::activated, this, [this, i, line, unit](int index) {
        const QString chosen = unit->itemData(index).toString();
        // activated also fires when the current entry is picked again, which should not count as a
        // change.
        if (chosen != line.unit)
            change(i, line.copyWith(std::nullopt, std::nullopt, chosen));
    });
    return unit;
}

QWidget *ServicesBlock::lineRemove(const l10n::S &s, QWidget *row, int i)
{
    auto *remove = new shared::MButton(QString(), shared::MButtonKind::ghost, row);
    remove->setObjectName(QStringLiteral("serviceDelete_") + QString::number(i));
    remove->setIcon(shared::kitIcon(shared::KitIcon::close));
    remove->setToolTip(texts::deleteEntry(s));
    // The button keeps its space while the lock hides it, so the row does not shift.
    shared::keepPlaceWhenHidden(remove);
    connect(remove, &QAbstractButton::clicked, this, [this, i] {
        if (m_locked || i >= int(m_lines.size()))
            return;
        std::vector<data::QuoteService> lines = m_lines;
        lines.erase(lines.begin() + i);
        emit changed(std::move(lines));
    });
    return remove;
}

} // namespace mirovel::features::quotes
