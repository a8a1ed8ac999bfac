/*
 * Shows one draft position as an editable card: a drawing next to number fields, chips and boxes
 * that read and write one shared DraftPosition. A control in the editor calls a setter, and the
 * setter goes through edit(), which changes the draft, clears the doubt under a key, queues a
 * rebuild and emits the change. The rebuild throws the controls away and makes them anew from the
 * draft, so the draft is the one place where state lives. show() brings what comes from outside,
 * such as geometry and price, and refreshes the header and the drawing without touching the
 * editor.
 */
#include "features/quotes/draft_card.h"

#include "catalog/glass_look.h"
#include "drawing/window_painter.h"
#include "engine/construction.h"
#include "features/quotes/sketch_texts.h"
#include "features/quotes/sketch_widgets.h"
#include "l10n/strings.h"
#include "l10n/strings_scope.h"
#include "shared/filter_chip.h"
#include "shared/flow_layout.h"
#include "shared/formats.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_card.h"
#include "shared/m_label.h"
#include "shared/mm_field.h"
#include "theme/theme.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <cmath>

namespace mirovel::features::quotes {

using engine::Opening;
using theme::ColorRole;
using theme::MText;

/** The draft's design drawn with its dimensions in 220 × 220. */
class DraftDrawing : public QWidget
{
public:
    explicit DraftDrawing(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("draftDrawing"));
        setFixedSize(220, 220);
        // The colours are read from the theme at each paint, so a repaint is enough when the theme
        // changes.
        connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    }

    // Takes what it needs out of the draft and keeps no link to it: after a change of the draft
    // the drawing stays as it was until set() is called again, which rebuild() and show() do.
    void set(const DraftPosition &draft, const engine::SystemGeometry &geometry,
             std::optional<std::uint32_t> look)
    {
        try {
            m_construction =
                std::make_shared<engine::Construction>(engine::Construction::of(draft.design(), geometry));
        } catch (const std::exception &) {
            // A size the geometry cannot build shows no drawing; the fields still say what is wrong.
            m_construction.reset();
        }
        m_looks.clear();
        for (std::size_t i = 0; i < draft.columns.size(); ++i) {
            const DraftColumn &column = draft.columns[i];
            // Panes are keyed from 1, so columns[0] is A1 and columns[1] is A2.
            const std::string id = "A" + std::to_string(i + 1);
            // Frosted goes before the look of the chosen glass, and a panel gets no look. With a
            // look given, the columns frosted, panel, plain give A1 the matt look, A2 no entry and
            // A3 the given look.
            if (column.frosted) {
                if (const auto matt = catalog::glassLook(std::string("matt")))
                    m_looks[id] = *matt;
            } else if (!column.panel && look)
                m_looks[id] = *look;
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_construction)
            return;
        QPainter p(this);
        drawing::WindowPainterOptions options;
        options.paneLooks = m_looks;
        drawing::WindowPainter(theme::Theme::colors(), m_construction, options).paint(p, QSizeF(size()));
    }

private:
    std::shared_ptr<const engine::Construction> m_construction;
    std::map<std::string, std::uint32_t> m_looks;
};

namespace {

/** The frame about a value the reader was unsure of: the pale warning tint inside the warning
 *  colour, 3 px about the control. */
class DoubtFrame : public QWidget
{
public:
    // Adding the control to the layout makes this frame its parent, so the two are deleted
    // together. The margin of 3 px is what leaves the tint visible around the control.
    DoubtFrame(const QString &key, QWidget *control, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("doubt_") + key);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(3, 3, 3, 3);
        layout->addWidget(control);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &c = theme::Theme::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // Moved in by half a pixel so that the 1 px pen falls on whole pixels and its outer half
        // is not cut off at the widget's edge.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        p.fillPath(box, c.warnSoft);
        p.setPen(QPen(c.warn, 1));
        p.drawPath(box);
    }
};

// Nothing is connected to the field here. Callers connect to its change signal after it has its
// value, so filling the field does not come back as an edit by the user.
shared::MmField *draftNumberField(const QString &name, const QString &label, double min, double max,
                                  double value, const QString &suffix, int width, QWidget *parent)
{
    auto *field = new shared::MmField(parent);
    field->setObjectName(name);
    field->setDecimals(0);
    field->setRange(min, max);
    field->setValue(value);
    field->setLabel(label);
    field->setSuffix(suffix);
    field->setFieldWidth(width);
    return field;
}

// `on` is the state at the time of building. The click handlers flip the value in the draft, not
// the chip, and the rebuild that follows makes a new chip with the new state.
shared::FilterChip *draftChip(const QString &name, const QString &label, bool on, QWidget *parent)
{
    auto *chip = new shared::FilterChip(label, on, parent);
    chip->setObjectName(name);
    return chip;
}

bool opensAsDoor(Opening opening)
{
    // rfind() from position 0 can match at the start alone, so this asks whether the name begins
    // with "door".
    return engine::toName(opening).rfind("door", 0) == 0;
}

bool opensSliding(Opening opening)
{
    return opening == Opening::slideLeft || opening == Opening::slideRight;
}

} // namespace

// Kinds other than "sliding" and "door" share the last list, "window" and "fixed" among them. The
// order is the order in the box, and openingBox() falls back to the first entry: fixed, or
// doorInLeft for a door.
std::vector<Opening> DraftCard::openingsFor(const QString &kind)
{
    if (kind == u"sliding")
        return {Opening::fixed, Opening::slideLeft, Opening::slideRight};
    if (kind == u"door")
        return {Opening::doorInLeft, Opening::doorInRight, Opening::doorOutLeft, Opening::doorOutRight,
                Opening::fixed};
    return {Opening::fixed,        Opening::turnLeft,      Opening::turnRight,
            Opening::tiltTurnLeft, Opening::tiltTurnRight, Opening::tilt};
}

// The draft is shared with whoever passed it in and must not be null, as the setters and rebuild()
// use it unchecked. The editor is filled at once by the rebuild() at the end; title, price and
// geometry arrive with show().
DraftCard::DraftCard(std::shared_ptr<DraftPosition> draft, QWidget *parent)
    : QWidget(parent), m_draft(std::move(draft))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new shared::MCard(this);
    m_card->setRadius(10);
    outer->addWidget(m_card);
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_title = new shared::MLabel(MText::headingS(), ColorRole::ink, m_card);
    m_title->setObjectName(QStringLiteral("draftTitle"));
    // The label read from the sketch can be a room's name at length.
    m_title->setElided(true);
    header->addWidget(m_title, 1);
    m_priceLabel = new shared::MLabel(MText::num(), ColorRole::ink, m_card);
    m_priceLabel->setObjectName(QStringLiteral("draftPrice"));
    header->addWidget(m_priceLabel);
    auto *split = new SketchIconButton(splitIcon(), m_card);
    split->setObjectName(QStringLiteral("draftSplit"));
    m_split = split;
    header->addWidget(split);
    connect(split, &QAbstractButton::clicked, this, [this, split] {
        QMenu menu(this);
        // One entry per gap between fields: three columns offer a split after 1 and after 2. A
        // single column would give an empty menu, which is why the button is hidden then.
        for (int i = 1; i < int(m_draft->columns.size()); ++i) {
            QAction *action = menu.addAction(texts::splitAfter(l10n::currentS(), i));
            connect(action, &QAction::triggered, this, [this, i] { emit splitRequested(i); });
        }
        menu.exec(split->mapToGlobal(QPoint(0, split->height())));
    });
    auto *remove = new SketchIconButton(crossIcon(), m_card);
    remove->setObjectName(QStringLiteral("draftRemove"));
    header->addWidget(remove);
    connect(remove, &QAbstractButton::clicked, this, [this] { emit removeRequested(); });
    column->addLayout(header);

    m_nameEdit = new QLineEdit(m_card);
    m_nameEdit->setObjectName(QStringLiteral("draftName"));
    column->addWidget(m_nameEdit);
    // textEdited fires for typing and not for setText(), so a proposed name that show() puts into
    // the field is not stored as the user's own.
    connect(m_nameEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The name is the user's from the first key; nothing else changes with it.
        m_draft->name = text;
    });

    // The direction is a start value; resizeEvent() turns the box by the card's width.
    m_body = new QBoxLayout(QBoxLayout::LeftToRight);
    m_body->setSpacing(16);
    m_drawing = new DraftDrawing(m_card);
    m_body->addWidget(m_drawing, 0, Qt::AlignTop | Qt::AlignHCenter);
    m_editor = new QWidget(m_card);
    m_editorLayout = new QVBoxLayout(m_editor);
    m_editorLayout->setContentsMargins(0, 0, 0, 0);
    m_editorLayout->setSpacing(10);
    m_body->addWidget(m_editor, 1);
    column->addLayout(m_body);
    rebuild();
}

// Can be called again at any time, also while the user is typing: it refreshes header, drawing and
// border and leaves the controls of the editor alone. Geometry and look are kept, as rebuild()
// needs them for the drawing after each edit.
void DraftCard::show(int index, const engine::SystemGeometry &geometry, double price, const QString &name,
                     std::optional<std::uint32_t> look)
{
    const l10n::S &s = l10n::currentS();
    m_index = index;
    m_geometry = geometry;
    m_price = price;
    m_name = name;
    m_look = look;
    setObjectName(QStringLiteral("draftCard_") + QString::number(index));
    QString title = texts::positionWord(s) + QLatin1Char(' ') + QString::number(index + 1);
    // The label read from the sketch is added when it says more than the number. At index 1 the
    // label "Bad" gives "2  (Bad)" after the position word, while the label "2" would repeat the
    // number and is left out.
    const QString label = m_draft->label.trimmed();
    if (!label.isEmpty() && label != QString::number(index + 1))
        title += QStringLiteral("  (") + label + QLatin1Char(')');
    m_title->setText(title);
    m_priceLabel->setText(shared::euro(price));
    m_split->setToolTip(texts::splitIntoTwo(s));
    m_split->setVisible(m_draft->columns.size() > 1);
    // A name being typed is not replaced under the cursor. A field the user has emptied stays
    // empty, because the draft then holds an empty name and value_or() returns that; `name` steps
    // in as long as the draft has none.
    if (!m_nameEdit->hasFocus() || m_nameEdit->text().isEmpty())
        m_nameEdit->setText(m_draft->name.value_or(name));
    m_nameEdit->setPlaceholderText(texts::nameOnQuote(s));
    m_drawing->set(*m_draft, m_geometry, m_look);
    m_card->setBorder(m_draft->uncertain.isEmpty() ? ColorRole::line : ColorRole::warn, 1);
}

void DraftCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // From kSideBySide on the drawing stands beside the editor, below that width above it. The new
    // width comes from the event.
    const bool side = event->size().width() >= kSideBySide;
    m_body->setDirection(side ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_body->setSpacing(side ? 16 : 12);
}

// The one way by which the setters change the draft. `key` must be the one under which the control
// was passed to flagged(), or the warning frame would outlive the correction. The change is made
// before changed() is emitted, so receivers find the new value in the draft, while the controls
// are still the old ones until the queued rebuild runs.
void DraftCard::edit(const QString &key, const std::function<void()> &change)
{
    change();
    // One edit settles the whole group behind the key: a new box value under "shutter" also takes
    // the frame from the shutter chip and the drive. The card's border turns plain again once no
    // key is left.
    m_draft->uncertain.removeAll(key);
    m_card->setBorder(m_draft->uncertain.isEmpty() ? ColorRole::line : ColorRole::warn, 1);
    scheduleRebuild();
    emit changed();
}

void DraftCard::scheduleRebuild()
{
    // The control that made the change may still be on the stack: it goes on the next turn.
    if (m_rebuildQueued)
        return;
    // Several edits in one turn of the event loop share one rebuild. The flag falls before
    // rebuild() runs, so an edit made from then on queues the next one. With the card as its
    // context the timer is dropped when the card goes away.
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        rebuild();
    });
}

// Whether a control has a frame is settled when it is built, so a doubt that was cleared
// disappears from the screen with the next rebuild. The caller adds the returned widget to its
// layout, be it the control or the frame around it.
QWidget *DraftCard::flagged(const QString &key, QWidget *control)
{
    if (!m_draft->isUncertain(key))
        return control;
    return new DoubtFrame(key, control, m_editor);
}

void DraftCard::rebuild()
{
    const l10n::S &s = l10n::currentS();
    // Old controls must leave the layout first, as the new ones are appended to the same one. The
    // calls below stand in the order seen on screen.
    clearEditor();
    buildSizes(s);
    buildKinds(s);
    buildFields(s);
    buildExtras(s);
    const DraftPosition &d = *m_draft;
    if (!d.note.trimmed().isEmpty()) {
        auto *note = new shared::MLabel(d.note, MText::bodyS(), ColorRole::ink3, m_editor);
        note->setObjectName(QStringLiteral("draftNote"));
        note->setWordWrap(true);
        m_editorLayout->addWidget(note);
    }
    // Adding or removing a field changes whether there is anything to split, and show() need not
    // run in between.
    m_split->setVisible(d.columns.size() > 1);
    m_drawing->set(d, m_geometry, m_look);
}

void DraftCard::clearEditor()
{
    // takeAt() hands over the item and leaves its widget alive, so the widget is deleted on its
    // own. It goes with deleteLater(), taking its children along; until then the old controls
    // exist beside the new ones.
    while (QLayoutItem *item = m_editorLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        else if (QLayout *inner = item->layout()) {
            while (QLayoutItem *innerItem = inner->takeAt(0)) {
                if (QWidget *widget = innerItem->widget())
                    widget->deleteLater();
                delete innerItem;
            }
            delete inner;
        }
        delete item;
    }
}

/** Width, height and pieces. */
void DraftCard::buildSizes(const l10n::S &s)
{
    // Each field carries the same key here as in its setter: "width", "height" and "qty". The
    // three doubts are thus shown and cleared one by one.
    const DraftPosition &d = *m_draft;
    auto *sizes = new QWidget(m_editor);
    auto *sizeRow = new shared::FlowLayout(8, 8, false, sizes);
    auto *width = draftNumberField(QStringLiteral("draftWidth"), texts::widthWord(s), 200, 6000, d.width,
                                   QStringLiteral("mm"), 120, sizes);
    connect(width, &shared::MmField::changed, this, [this](double v) { setWidth(v); });
    sizeRow->addWidget(flagged(QStringLiteral("width"), width));
    auto *height = draftNumberField(QStringLiteral("draftHeight"), texts::heightWord(s), 200, 6000, d.height,
                                    QStringLiteral("mm"), 120, sizes);
    connect(height, &shared::MmField::changed, this, [this](double v) { setHeight(v); });
    sizeRow->addWidget(flagged(QStringLiteral("height"), height));
    auto *qty = draftNumberField(QStringLiteral("draftQty"), texts::qtyWord(s), 1, 99, d.qty,
                                 QString::fromUtf8("copë"), 100, sizes);
    connect(qty, &shared::MmField::changed, this, [this](double v) { setQty(v); });
    sizeRow->addWidget(flagged(QStringLiteral("qty"), qty));
    m_editorLayout->addWidget(sizes);
}

/** The kind chips. */
void DraftCard::buildKinds(const l10n::S &s)
{
    auto *kinds = new QWidget(m_editor);
    auto *kindRow = new shared::FlowLayout(6, 6, false, kinds);
    const std::vector<std::pair<QString, QString>> kindNames{
        {QStringLiteral("window"), texts::windowWord(s)},
        {QStringLiteral("sliding"), texts::slidingWord(s)},
        {QStringLiteral("door"), texts::doorWord(s)},
        {QStringLiteral("fixed"), texts::fixedWord(s)}};
    for (const auto &[kind, label] : kindNames) {
        // The chosen chip is found by comparing with the draft's kind; a kind that is not among
        // the four lights none.
        auto *c = draftChip(QStringLiteral("draftKind_") + kind, label, m_draft->kind == kind, kinds);
        // `kind` refers into the local list, which is gone by the time of a click. The capture
        // with an initializer makes a copy of the string.
        connect(c, &QAbstractButton::clicked, this, [this, kind = kind] { chooseKind(kind); });
        kindRow->addWidget(c);
    }
    m_editorLayout->addWidget(flagged(QStringLiteral("kind"), kinds));
}

/** One line per field, the adapter and "add a field". */
void DraftCard::buildFields(const l10n::S &s)
{
    const DraftPosition &d = *m_draft;
    auto *fields = new QWidget(m_editor);
    auto *fieldColumn = new QVBoxLayout(fields);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(6);
    for (std::size_t i = 0; i < d.columns.size(); ++i)
        fieldColumn->addWidget(fieldLine(s, fields, int(i)));
    // The chip is offered while canAdapter() holds. As adding and removing fields rebuild the
    // editor, the question is asked again after each of them.
    if (d.canAdapter()) {
        auto *adapter = draftChip(QStringLiteral("draftAdapter"), texts::adapterWord(s), d.adapter, fields);
        connect(adapter, &QAbstractButton::clicked, this, [this] { setAdapter(!m_draft->adapter); });
        fieldColumn->addWidget(adapter, 0, Qt::AlignLeft);
    }
    auto *add = new shared::MButton(texts::addField(s), shared::MButtonKind::ghost, fields);
    add->setObjectName(QStringLiteral("draftAddField"));
    add->setIcon(shared::kitIcon(shared::KitIcon::plus));
    connect(add, &QAbstractButton::clicked, this, [this] { addColumn(); });
    fieldColumn->addWidget(add, 0, Qt::AlignLeft);
    // One frame serves two keys, and "columns" goes first. With both in doubt, a new field width
    // clears "columns", and the next rebuild frames the same box for "openings" until an opening,
    // panel or similar is set.
    const QString fieldsKey =
        d.isUncertain(QStringLiteral("columns")) ? QStringLiteral("columns") : QStringLiteral("openings");
    m_editorLayout->addWidget(flagged(fieldsKey, fields));
}

/** Field `n`: its name, width (with several), opening, panel, frosted glass and removal. */
QWidget *DraftCard::fieldLine(const l10n::S &s, QWidget *fields, int n)
{
    // `n` counts from 0 in the object names and setters and from 1 in the text: the first field is
    // draftOpening_0 and is shown with the number 1.
    const DraftPosition &d = *m_draft;
    const DraftColumn &col = d.columns[std::size_t(n)];
    // A single field has no width of its own to set and cannot be removed, so both controls appear
    // from two fields on.
    const bool several = d.columns.size() > 1;
    const QString suffix = QString::number(n);
    auto *row = new QWidget(fields);
    auto *line = new shared::FlowLayout(8, 6, false, row);
    line->addWidget(new shared::MLabel(texts::fieldWord(s) + QLatin1Char(' ') + QString::number(n + 1),
                                       MText::label(), ColorRole::ink2, row));
    if (several) {
        auto *w =
            draftNumberField(QStringLiteral("draftColumnWidth_") + suffix, QString(),
                             DraftPosition::kMinColumn, d.width, col.width, QStringLiteral("mm"), 100, row);
        connect(w, &shared::MmField::changed, this, [this, n](double v) { setColumnWidth(n, v); });
        line->addWidget(w);
    }
    line->addWidget(openingBox(s, row, n));
    auto *panel = draftChip(QStringLiteral("draftPanel_") + suffix, texts::panelWord(s), col.panel, row);
    // The handler reads the draft at the moment of the click and flips that value, not the one the
    // chip was built with.
    connect(panel, &QAbstractButton::clicked, this,
            [this, n] { setPanel(n, !m_draft->columns[std::size_t(n)].panel); });
    line->addWidget(panel);
    auto *frosted =
        draftChip(QStringLiteral("draftFrosted_") + suffix, texts::frostedWord(s), col.frosted, row);
    connect(frosted, &QAbstractButton::clicked, this,
            [this, n] { setFrosted(n, !m_draft->columns[std::size_t(n)].frosted); });
    line->addWidget(frosted);
    if (several) {
        auto *remove = new SketchIconButton(crossIcon(), row);
        remove->setObjectName(QStringLiteral("draftRemoveField_") + suffix);
        remove->setToolTip(texts::removeField(s));
        connect(remove, &QAbstractButton::clicked, this, [this, n] { removeColumn(n); });
        line->addWidget(remove);
    }
    return row;
}

/** The openings field `n`'s kind offers, the current one chosen. */
QComboBox *DraftCard::openingBox(const l10n::S &s, QWidget *row, int n)
{
    // An opening that the kind does not offer leaves the first entry selected. Building the box
    // writes nothing to the draft.
    const std::vector<Opening> offered = openingsFor(m_draft->kind);
    auto *opening = new QComboBox(row);
    opening->setObjectName(QStringLiteral("draftOpening_") + QString::number(n));
    int current = 0;
    for (std::size_t k = 0; k < offered.size(); ++k) {
        opening->addItem(s.openingName(offered[k]), int(offered[k]));
        if (offered[k] == m_draft->columns[std::size_t(n)].opening)
            current = int(k);
    }
    opening->setCurrentIndex(current);
    // activated comes from the user's choice, also when the entry already shown is picked again.
    // Picking it again therefore confirms a doubtful opening: the value stays and the doubt is
    // cleared.
    connect(opening, &QComboBox::activated, this,
            [this, n, opening](int index) { setOpening(n, Opening(opening->itemData(index).toInt())); });
    return opening;
}

/** Shutter, extension and the extras. */
void DraftCard::buildExtras(const l10n::S &s)
{
    const DraftPosition &d = *m_draft;
    auto *extras = new QWidget(m_editor);
    auto *extraRow = new shared::FlowLayout(8, 8, false, extras);
    buildShutter(s, extras, extraRow);
    const QString extensionKey = QStringLiteral("extension");
    // The extension has no flag of its own: a value above 0 means it is there. The chip and the
    // number field share the key, so correcting either takes the frame from both.
    auto *extension =
        draftChip(QStringLiteral("draftExtension"), texts::extensionBelow(s), d.extBottom > 0, extras);
    connect(extension, &QAbstractButton::clicked, this, [this] { setExtension(!(m_draft->extBottom > 0)); });
    extraRow->addWidget(flagged(extensionKey, extension));
    if (d.extBottom > 0) {
        auto *ext = draftNumberField(QStringLiteral("draftExtensionField"), QString(), 10, 150, d.extBottom,
                                     QStringLiteral("mm"), 90, extras);
        connect(ext, &shared::MmField::changed, this, [this](double v) { setExtBottom(v); });
        extraRow->addWidget(flagged(extensionKey, ext));
    }
    const QString extrasKey = QStringLiteral("extras");
    // The insect screen and the sill are doubted together under "extras", and a click on one
    // settles both.
    auto *insect = draftChip(QStringLiteral("draftInsect"), texts::insectScreen(s), d.insectNet, extras);
    connect(insect, &QAbstractButton::clicked, this, [this] { setInsectNet(!m_draft->insectNet); });
    extraRow->addWidget(flagged(extrasKey, insect));
    auto *sill = draftChip(QStringLiteral("draftSill"), texts::aluminiumSill(s), d.outerSill, extras);
    connect(sill, &QAbstractButton::clicked, this, [this] { setOuterSill(!m_draft->outerSill); });
    extraRow->addWidget(flagged(extrasKey, sill));
    m_editorLayout->addWidget(extras);
}

/** The shutter chip, and with a shutter its box, the Raff store and its drive. */
void DraftCard::buildShutter(const l10n::S &s, QWidget *extras, QLayout *extraRow)
{
    const DraftPosition &d = *m_draft;
    const QString shutterKey = QStringLiteral("shutter");
    auto *shutter = draftChip(QStringLiteral("draftShutter"), texts::shutterWord(s), d.shutter, extras);
    connect(shutter, &QAbstractButton::clicked, this, [this] { setShutter(!m_draft->shutter); });
    extraRow->addWidget(flagged(shutterKey, shutter));
    // The chip stays, so the shutter can be switched on again; the controls for its details come
    // back with the rebuild.
    if (!d.shutter)
        return;
    // A box value of 0 or less is shown as 220. That is the field's start value and is not written
    // to the draft, which setBox() does.
    auto *box = draftNumberField(QStringLiteral("draftBox"), texts::boxWord(s), 100, 400,
                                 d.box > 0 ? d.box : 220, QStringLiteral("mm"), 100, extras);
    connect(box, &shared::MmField::changed, this, [this](double v) { setBox(v); });
    extraRow->addWidget(flagged(shutterKey, box));
    auto *raff = draftChip(QStringLiteral("draftRaff"), QStringLiteral("Raff store"), d.raff, extras);
    connect(raff, &QAbstractButton::clicked, this, [this] { setRaff(!m_draft->raff); });
    extraRow->addWidget(raff);
    auto *drive = new QComboBox(extras);
    drive->setObjectName(QStringLiteral("draftDrive"));
    drive->addItem(texts::strapWord(s), QStringLiteral("none"));
    drive->addItem(texts::motorLeft(s), QStringLiteral("left"));
    drive->addItem(texts::motorRight(s), QStringLiteral("right"));
    // The indexes follow the order of the three addItem() calls above, so the two must change
    // together. A side other than "none" and "left" shows as the right motor.
    drive->setCurrentIndex(d.motorSide == u"none" ? 0 : d.motorSide == u"left" ? 1 : 2);
    // The stored side is the item's data and not its text, so the draft does not depend on the
    // language of the page.
    connect(drive, &QComboBox::activated, this,
            [this, drive](int index) { setDrive(drive->itemData(index).toString()); });
    extraRow->addWidget(flagged(shutterKey, drive));
}

void DraftCard::chooseKind(const QString &kind)
{
    // Brings the openings in line with the new kind, so that openingBox() finds each of them in
    // its list. Panels, frosted glass and widths stay as they are.
    edit(QStringLiteral("kind"), [this, kind] {
        DraftPosition &d = *m_draft;
        d.kind = kind;
        // Must run before the loop, which makes each field that does not slide fixed. With
        // turnLeft and fixed, no field slides, so the first becomes slideRight and the loop keeps
        // it; without this step both would end up fixed. front() needs at least one column.
        if (kind == u"sliding" && std::none_of(d.columns.begin(), d.columns.end(),
                                               [](const DraftColumn &c) { return opensSliding(c.opening); }))
            d.columns.front().opening = Opening::slideRight;
        // The tests run in turn on the same field, and a later one sees what an earlier one set.
        // From sliding to door, slideLeft becomes doorInLeft and no later test applies. A fixed
        // field turns into doorInLeft as well when the kind becomes door, while from door to
        // window it stays fixed.
        for (DraftColumn &c : d.columns) {
            if (kind == u"fixed")
                c.opening = Opening::fixed;
            if (kind == u"door" && !opensAsDoor(c.opening))
                c.opening = Opening::doorInLeft;
            if (kind != u"door" && opensAsDoor(c.opening))
                c.opening = Opening::tiltTurnLeft;
            if (kind == u"sliding" && !opensSliding(c.opening))
                c.opening = Opening::fixed;
            if (kind != u"sliding" && opensSliding(c.opening))
                c.opening = Opening::tiltTurnLeft;
        }
    });
}

void DraftCard::setWidth(double value)
{
    // The columns are fitted after the new total is in the draft, not before.
    edit(QStringLiteral("width"), [this, value] {
        m_draft->width = value;
        m_draft->fitColumns();
    });
}

void DraftCard::setHeight(double value)
{
    edit(QStringLiteral("height"), [this, value] { m_draft->height = value; });
}

void DraftCard::setQty(double value)
{
    // Rounded first, then held within 1 to 99: 2.6 gives 3, 0.4 rounds to 0 and gives 1, and 120
    // gives 99.
    edit(QStringLiteral("qty"),
         [this, value] { m_draft->qty = int(std::clamp(std::round(value), 1.0, 99.0)); });
}

void DraftCard::setColumnWidth(int column, double value)
{
    // A row lives on until the queued rebuild has run, so its index can point past the end after a
    // removal. The setters taking an index ignore such a call, with no rebuild and no signal.
    if (column < 0 || column >= int(m_draft->columns.size()))
        return;
    edit(QStringLiteral("columns"), [this, column, value] {
        DraftPosition &d = *m_draft;
        // The last field goes through the draft's own method, the others are set and then fitted.
        // Of three fields, 0 and 1 are set directly and 2 takes the first branch; a single field
        // counts as the last.
        if (column + 1 == int(d.columns.size()))
            d.setLastColumnWidth(value);
        else {
            d.columns[std::size_t(column)].width = value;
            d.fitColumns();
        }
    });
}

void DraftCard::setOpening(int column, Opening opening)
{
    if (column < 0 || column >= int(m_draft->columns.size()))
        return;
    edit(QStringLiteral("openings"),
         [this, column, opening] { m_draft->columns[std::size_t(column)].opening = opening; });
}

void DraftCard::setPanel(int column, bool on)
{
    if (column < 0 || column >= int(m_draft->columns.size()))
        return;
    // A field is a panel or frosted, not both. Switching one on switches the other off, while
    // switching it off does not bring the other back.
    edit(QStringLiteral("openings"), [this, column, on] {
        DraftColumn &c = m_draft->columns[std::size_t(column)];
        c.panel = on;
        if (on)
            c.frosted = false;
    });
}

void DraftCard::setFrosted(int column, bool on)
{
    if (column < 0 || column >= int(m_draft->columns.size()))
        return;
    // The counterpart of setPanel(), under the same key, since both chips sit in the box framed
    // for "openings".
    edit(QStringLiteral("openings"), [this, column, on] {
        DraftColumn &c = m_draft->columns[std::size_t(column)];
        c.frosted = on;
        if (on)
            c.panel = false;
    });
}

void DraftCard::removeColumn(int column)
{
    // The last remaining field is kept, as chooseKind() relies on there being a first one.
    if (column < 0 || column >= int(m_draft->columns.size()) || m_draft->columns.size() < 2)
        return;
    edit(QStringLiteral("columns"), [this, column] {
        m_draft->columns.erase(m_draft->columns.begin() + column);
        m_draft->fitColumns();
    });
}

void DraftCard::addColumn()
{
    edit(QStringLiteral("columns"), [this] {
        DraftPosition &d = *m_draft;
        d.columns.push_back({0, Opening::tiltTurnRight, false, false});
        // The widths of the existing fields are cleared along with the new one, so widths set by
        // hand are lost and fitColumns() starts from zeros.
        for (DraftColumn &c : d.columns)
            c.width = 0;
        d.fitColumns();
    });
}

void DraftCard::setAdapter(bool on)
{
    // The adapter chip stands in the box of the fields and so uses their key. If that box is
    // framed for "columns", this edit leaves the frame in place.
    edit(QStringLiteral("openings"), [this, on] { m_draft->adapter = on; });
}

void DraftCard::setShutter(bool on)
{
    // Box, Raff store and drive keep their values in the draft while the shutter is off and are
    // shown again when it returns.
    edit(QStringLiteral("shutter"), [this, on] { m_draft->shutter = on; });
}

void DraftCard::setBox(double value)
{
    edit(QStringLiteral("shutter"), [this, value] { m_draft->box = value; });
}

void DraftCard::setRaff(bool on)
{
    edit(QStringLiteral("shutter"), [this, on] { m_draft->raff = on; });
}

void DraftCard::setDrive(const QString &side)
{
    // `side` is one of the values put into the drive box: "none", "left" or "right".
    edit(QStringLiteral("shutter"), [this, side] { m_draft->motorSide = side; });
}

void DraftCard::setExtension(bool on)
{
    // Switching off forgets the value: an extension of 80 that is switched off and on again starts
    // at 30.
    edit(QStringLiteral("extension"), [this, on] { m_draft->extBottom = on ? 30 : 0; });
}

void DraftCard::setExtBottom(double value)
{
    edit(QStringLiteral("extension"), [this, value] { m_draft->extBottom = value; });
}

void DraftCard::setInsectNet(bool on)
{
    // Shares its key with setOuterSill(), matching the frames set in buildExtras().
    edit(QStringLiteral("extras"), [this, on] { m_draft->insectNet = on; });
}

void DraftCard::setOuterSill(bool on)
{
    edit(QStringLiteral("extras"), [this, on] { m_draft->outerSill = on; });
}

} // namespace mirovel::features::quotes
