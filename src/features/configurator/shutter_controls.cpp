/*
 * Two blocks of controls that display parts of a design and answer a choice with a changed copy of
 * it. setState keeps a pointer to the given state and refills the controls; the handlers later
 * read the design through that pointer, build a new one and pass it to applyEdit, which hands it
 * to the state's own callback. The state object therefore has to stay alive at the same address
 * between calls. A typed extension size takes a detour through an asynchronous form and then joins
 * the path of the listed sizes in choose.
 */
#include "features/configurator/shutter_controls.h"

#include "catalog/catalog.h"
#include "catalog/catalog_texts.h"
#include "features/configurator/configurator_state.h"
#include "features/configurator/panel_controls.h"
#include "features/configurator/panel_texts.h"
#include "features/configurator/side_panel.h"
#include "features/configurator/top_bar.h"
#include "l10n/strings_scope.h"
#include "shared/form.h"
#include "shared/formats.h"
#include "shared/kit_icons.h"
#include "shared/m_label.h"
#include "shared/mm_field.h"
#include "shared/overline.h"
#include "theme/text_styles.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace mirovel::features::configurator {

using engine::Design;
using theme::MText;

namespace {

using l10n::currentS;

// Returns the widget it names, with its own type, so that creation and naming fit into one member
// initializer.
template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

constexpr ExtSide kSides[] = {ExtSide::bottom, ExtSide::top, ExtSide::left, ExtSide::right};
// Runs parallel to kSides: index i must mean the same side in both, since these words end up in
// the object names of that side's controls.
const char *const kSideNames[] = {"bottom", "top", "left", "right"};

} // namespace

QString extensionLabel(const l10n::S &s, ExtSide side)
{
    switch (side) {
    case ExtSide::bottom:
        return texts::extensionBelow(s);
    case ExtSide::top:
        return texts::extensionAbove(s);
    case ExtSide::left:
        return texts::extensionLeft(s);
    case ExtSide::right:
        return texts::extensionRight(s);
    }
    // Reached just for a value outside the four enumerators; the switch has no default.
    return QString();
}

ShutterBlock::ShutterBlock(QWidget *parent)
    : QWidget(parent),
      m_note(named(new shared::MLabel(MText::bodyS(), theme::ColorRole::ink3, this), "shutterNote")),
      m_article(named(new Select<const catalog::CatalogArticle *>(false, this), "shutterArticle")),
      m_articleHint(
          named(new shared::MLabel(MText::bodyS(), theme::ColorRole::danger, this), "shutterArticleHint")),
      m_raff(named(new Select<bool>(false, this), "shutterKind")),
      m_mount(named(new Select<engine::ShutterMount>(false, this), "shutterMount")),
      m_drive(named(new Select<engine::ShutterDrive>(false, this), "shutterDrive")),
      m_side(named(new Select<QString>(false, this), "shutterSide")),
      m_color(named(new Select<engine::ColorRef>(false, this), "shutterColor")),
      m_box(named(new shared::MmField(this), "shutterBox"))
{
    setObjectName(QStringLiteral("shutterBlock"));
    m_note->setWordWrap(true);
    m_articleHint->setWordWrap(true);
    m_box->setFieldWidth(110);
    // The field takes box heights from kMinBoxMm up to 400.
    m_box->setRange(kMinBoxMm, 400);
    m_box->setSuffix(QStringLiteral("mm"));

    auto *last = new QHBoxLayout;
    last->setContentsMargins(0, 0, 0, 0);
    last->setSpacing(10);
    // The colour select takes the spare width of the shared last row, and the box field keeps its
    // own.
    last->addWidget(m_color, 1);
    last->addWidget(m_box, 0, Qt::AlignBottom);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_note, m_article, m_articleHint, m_raff, m_mount, m_drive, m_side})
        column->addWidget(w);
    column->addLayout(last);

    // Each choice edits the shutter of the design the block was last given.
    const auto edit = [this](const engine::Shutter::Changes &changes) {
        // The state is looked up when the choice is made, so a handler connected once in the
        // constructor works on the latest design. Before the first setState, or without an apply
        // callback, a choice has no effect.
        if (m_state && m_state->apply)
            applyEdit(*m_state, withShutter(m_state->design, changes));
    };
    // Takes the article itself rather than a field of Shutter::Changes, so it cannot go through
    // edit; the extra test covers a null article.
    m_article->setOnChosen([this](const catalog::CatalogArticle *article) {
        if (m_state && m_state->apply && article)
            applyEdit(*m_state, withShutterArticle(m_state->design, *article));
    });
    m_raff->setOnChosen([edit](bool raff) { edit({.raff = raff}); });
    m_mount->setOnChosen([edit](engine::ShutterMount mount) { edit({.mount = mount}); });
    m_drive->setOnChosen([edit](engine::ShutterDrive drive) { edit({.drive = drive}); });
    // The stored side is the plain word "left" or "right", not the translated text on screen.
    m_side->setOnChosen([edit](const QString &side) { edit({.side = side.toStdString()}); });
    m_color->setOnChosen([edit](const engine::ColorRef &color) { edit({.colorId = color.id}); });
    connect(m_box, &shared::MmField::changed, this, [this](double box) {
        if (m_state && m_state->apply)
            applyEdit(*m_state, withBox(m_state->design, box));
    });
}

void ShutterBlock::setState(const PanelState &state)
{
    // The address is kept, not a copy. It is set before the early return below, so the handlers
    // see the new state even when the controls are not refilled.
    m_state = &state;
    const l10n::S &s = currentS();
    const Design &design = state.design;
    // Guards the two dereferences that follow. Without a shutter or a catalogue the controls keep
    // their former contents.
    if (!design.shutter() || !state.catalog)
        return;
    const engine::Shutter &shutter = *design.shutter();
    const catalog::Catalog &catalog = *state.catalog;

    if (design.shutterOnly()) {
        // The height of the whole element: with 180 above, a height of 1200 and 30 below, the note
        // names 1410.
        const double total = design.above() + design.height() + design.extBottom();
        m_note->setText(texts::shutterAloneNote(s, std::llround(shutter.box()), std::llround(design.height()),
                                                std::llround(total)));
    } else {
        // llround rounds halves away from zero, so a height of 1200.5 is shown as 1201 while the
        // design keeps its exact value.
        m_note->setText(
            texts::shutterAboveNote(s, std::llround(shutter.box()), std::llround(design.height())));
    }

    const auto shutters = catalog.shutters();
    // The select and the hint exclude each other: an empty catalogue list shows the hint in the
    // select's place.
    m_article->setVisible(!shutters.empty());
    m_articleHint->setVisible(shutters.empty());
    m_articleHint->setText(texts::noShutterArticle(s));
    m_article->setLabel(texts::shutterType(s));
    m_article->setItems(shutters, [](const catalog::CatalogArticle *a) {
        return QString::fromStdString(a->name) + QStringLiteral(" · ") + shared::euro(a->sellPrice) +
               QLatin1Char('/') + shared::unitText(a->unit);
    });
    // The article id is optional and may name an article that the catalogue does not list. The &&
    // keeps the search from dereferencing an empty id.
    const bool known = shutter.articleId() &&
                       std::any_of(shutters.begin(), shutters.end(), [&](const catalog::CatalogArticle *a) {
                           return a->id == *shutter.articleId();
                       });
    // An unknown or absent article falls back to the first entry, index 0, or to -1 when there is
    // no entry to select.
    if (known)
        m_article->setValue([&](const catalog::CatalogArticle *a) { return a->id == *shutter.articleId(); });
    else
        m_article->setCurrent(shutters.empty() ? -1 : 0);

    m_raff->setLabel(texts::shutterType(s));
    // The two entries are the values of the flag itself: false is the plain shutter, true the raff
    // store.
    m_raff->setItems({false, true}, [&s](bool raff) {
        return raff ? catalog::texts::raffStore(s) : texts::plainShutter(s);
    });
    m_raff->setValue([&](bool raff) { return raff == shutter.raff(); });

    m_mount->setLabel(texts::boxMounting(s));
    m_mount->setItems({engine::ShutterMount::top, engine::ShutterMount::facade, engine::ShutterMount::wall},
                      [&s](engine::ShutterMount mount) { return catalog::shutterMountName(s, mount); });
    m_mount->setValue([&](engine::ShutterMount mount) { return mount == shutter.mount(); });

    m_drive->setLabel(texts::operation(s));
    m_drive->setItems({engine::ShutterDrive::strap, engine::ShutterDrive::crank, engine::ShutterDrive::motor,
                       engine::ShutterDrive::remote},
                      [&](engine::ShutterDrive drive) {
                          QString text = catalog::shutterDriveName(s, drive);
                          const catalog::CatalogArticle *article = catalog.shutterDrive(drive);
                          // The surcharge is added to the text when the catalogue has an article
                          // for this drive and its price is not 0; otherwise the name stands
                          // alone.
                          if (article && article->sellPrice != 0)
                              text += QStringLiteral(" · +") + shared::euro(article->sellPrice);
                          return text;
                      });
    m_drive->setValue([&](engine::ShutterDrive drive) { return drive == shutter.drive(); });

    m_side->setLabel(texts::motorSide(s));
    // The items are the stored words, and the words shown are translated separately, so a change
    // of language leaves the design's data alone.
    m_side->setItems({QStringLiteral("left"), QStringLiteral("right")}, [&s](const QString &side) {
        return side == QLatin1String("left") ? texts::left(s) : texts::right(s);
    });
    m_side->setValue([&](const QString &side) { return side.toStdString() == shutter.side(); });

    m_color->setLabel(texts::shutterColour(s));
    m_color->setItems(
        catalog.colors(), [](const engine::ColorRef &c) { return QString::fromStdString(c.name); },
        [&catalog](const engine::ColorRef &c) { return colorValue(catalog, c.id); });
    // Without a colour of its own the shutter shows the outside colour (the first colour when that is
    // not in the catalogue either).
    const engine::ColorRef shown = catalog.color(shutter.colorId().value_or(state.colorOut.id));
    // Matched by id, like the article, so a differing name or other field does not matter.
    m_color->setValue([&](const engine::ColorRef &c) { return c.id == shown.id; });

    m_box->setLabel(texts::box(s));
    m_box->setValue(shutter.box());
}

ExtensionBlock::ExtensionBlock(QWidget *parent)
    : QWidget(parent), m_heading(named(new shared::Overline(QString(), this), "extensionHeading")),
      m_note(named(new shared::MLabel(MText::bodyS(), theme::ColorRole::ink3, this), "extensionNote"))
{
    setObjectName(QStringLiteral("extensionBlock"));
    m_note->setWordWrap(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_heading);
    // One index ties the side, its name, its select and its button together; setState walks the
    // same four positions.
    for (int i = 0; i < 4; ++i) {
        const ExtSide side = kSides[i];
        auto *select = new Select<double>(false, this);
        select->setObjectName(QStringLiteral("ext_") + QString::fromLatin1(kSideNames[i]));
        auto *other = new IconBtn(shared::kitIcon(shared::KitIcon::pencil), {}, this);
        other->setObjectName(QStringLiteral("extOther_") + QString::fromLatin1(kSideNames[i]));
        // The side is captured by value because the handler outlives this pass of the loop.
        other->setOnTap([this, side] { askOtherSize(side); });
        select->setOnChosen([this, side](double width) { choose(side, width); });
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(select, 1);
        row->addWidget(other, 0, Qt::AlignBottom | Qt::AlignHCenter);
        column->addLayout(row);
        m_selects[std::size_t(i)] = select;
        m_others[std::size_t(i)] = other;
    }
    column->addWidget(m_note);
}

void ExtensionBlock::setState(const PanelState &state)
{
    // As in ShutterBlock, the address is kept and the handlers read the design through it later.
    m_state = &state;
    if (!state.catalog)
        return;
    const l10n::S &s = currentS();
    const Design &design = state.design;
    m_heading->setText(texts::extensionProfile(s));
    for (int i = 0; i < 4; ++i) {
        const ExtSide side = kSides[i];
        const double current = extensionOf(design, side);
        Select<double> *select = m_selects[std::size_t(i)];
        select->setLabel(extensionLabel(s, side));
        const catalog::Catalog &catalog = *state.catalog;
        // The choices are built around the current width, and the line below finds it again by
        // exact comparison of doubles. The select can show a width typed by hand only if
        // extensionChoices returns that very value.
        select->setItems(extensionChoices(current),
                         [&](double width) { return extensionItemText(s, catalog, width); });
        select->setValue([current](double width) { return width == current; });
        m_others[std::size_t(i)]->setToolTip(texts::otherSize(s));
    }
    // Left and right are tested as a sum, bottom and top one by one. With all four at 0 the outer
    // size equals the window's plus what lies above it, and the note is hidden.
    const bool any =
        design.extLeft() + design.extRight() != 0 || design.extBottom() > 0 || design.extTop() > 0;
    // The note sets the window beside the outer size: left 30, width 1000 and right 50 give an
    // outer width of 1080.
    m_note->setVisible(any);
    if (any)
        m_note->setText(
            texts::extensionsNote(s, std::llround(design.width()), std::llround(design.height()),
                                  std::llround(design.extLeft() + design.width() + design.extRight()),
                                  std::llround(design.above() + design.height() + design.extBottom())));
}

// The common end of both ways to pick a width, the list and the form. withExtension returns no
// design when the width does not fit, and then no edit is sent.
void ExtensionBlock::choose(ExtSide side, double width)
{
    if (!m_state || !m_state->apply)
        return;
    // A width that would leave the window under its least size is dropped without a word.
    if (const auto changed = withExtension(m_state->design, side, width))
        applyEdit(*m_state, *changed);
}

// A coroutine: it is suspended while the form is open, and the tap handler that started it does
// not wait for the result.
QCoro::Task<> ExtensionBlock::askOtherSize(ExtSide side)
{
    if (!m_state)
        co_return;
    const l10n::S &s = currentS();
    const double current = extensionOf(m_state->design, side);
    shared::FormOptions options;
    // An extension of 0 leaves the form's field without an initial value instead of showing a 0 to
    // be deleted first.
    if (current > 0)
        options.initial.insert(QStringLiteral("mm"), current);
    const QList<shared::F> fields{shared::F{.key = QStringLiteral("mm"),
                                            .label = texts::size(s),
                                            .kind = shared::FKind::number,
                                            .suffix = QStringLiteral("mm"),
                                            .hint = texts::otherSizeHint(s)}};
    // The block can be destroyed while the form is open. The QPointer then turns null, and it has
    // to be tested before any member is touched after the wait.
    const QPointer<ExtensionBlock> self(this);
    const std::optional<shared::FormValues> values =
        co_await shared::showForm(this, fields, extensionLabel(s, side), std::move(options));
    // A form that ends without values changes nothing.
    if (!self || !values)
        co_return;
    // A missing entry counts as 0.0, and otherExtensionSize decides whether a number is usable as
    // a width.
    const QVariant typed = values->value(QStringLiteral("mm"));
    const std::optional<double> width = otherExtensionSize(typed.isValid() ? typed.toDouble() : 0.0);
    // choose reads m_state afresh, so the width goes into the design held when the form closes,
    // not the one from when it opened.
    if (width)
        choose(side, *width);
}

} // namespace mirovel::features::configurator
