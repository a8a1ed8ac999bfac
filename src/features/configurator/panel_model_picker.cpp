/*
 * Lets the user choose a door panel model from a tabbed grid of pictures in a modal dialog. The
 * button starts `pickPanelModel`, which shows the picker and waits for its `finished` signal; a
 * click in the grid reaches that signal through `picked`. One convention runs through the chain: a
 * code means that model, an empty string means the plain panel, and `nullopt` means cancelled.
 * Pictures may arrive late, so the widgets draw without them and repaint when `DoorPanels` reports
 * a change.
 */
#include "features/configurator/panel_model_picker.h"

#include "drawing/door_panels.h"
#include "features/configurator/panel_texts.h"
#include "l10n/strings_scope.h"
#include "shared/dialog_seam.h"
#include "shared/kit_icons.h"
#include "shared/kit_paint.h"
#include "shared/m_button.h"
#include "shared/m_dialog.h"
#include "shared/m_tabs.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace mirovel::features::configurator {

using theme::MText;

namespace {

using l10n::currentS;

constexpr int kGridPad = 12;
constexpr int kGap = 10;
constexpr double kMaxCell = 96;
constexpr double kAspect = 0.48; // cell width ÷ cell height
constexpr int kCodeGap = 4;
constexpr int kPictureHeight = 240;
constexpr QSize kDialogSize(760, 620);

// The order is that of the tabs: the index into this array is the tab index, and `setTexts` lists
// its labels in the same order. A further family also needs the limits of 2 and 3 below raised.
const char *const kFamilies[] = {"AN-", "BA-", "KL-"};

QIcon chevronRight()
{
    // Built on first use and then shared; the colour is applied at painting time by `tintedIcon`.
    static const QIcon icon = shared::strokeIcon([](QPainter &p) {
        p.drawPolyline(QPolygonF({QPointF(9, 6), QPointF(15, 12), QPointF(9, 18)}));
    });
    return icon;
}

/** The picture of a model fitted into `box`, keeping its proportions; nothing while it is loading. */
void paintPicture(QPainter &p, const QRectF &box, const QString &code)
{
    const QImage image = drawing::DoorPanels::image(code);
    if (image.isNull())
        return;
    QSizeF size = image.size();
    // The tighter side decides the scale. A picture of 480 × 1000 in a box of 28 × 56 becomes
    // 26.88 × 56 and is then centred.
    size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                        size.width(), size.height());
    // Save and restore keep the smoothing hint from reaching the caller's later drawing.
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
    p.restore();
}

} // namespace

QStringList panelFamily(int family)
{
    // Keeps the array access below in bounds; an unknown family simply has no models.
    if (family < 0 || family > 2)
        return {};
    QStringList codes;
    const QString prefix = QString::fromLatin1(kFamilies[family]);
    for (const QString &code : drawing::doorPanelModels())
        if (code.startsWith(prefix))
            codes << code;
    return codes;
}

int panelFamilyOf(const std::optional<QString> &model)
{
    // No model, or one that is not in the list, opens the first tab. The same fallback at the end
    // covers a listed model with none of the three prefixes.
    if (!model || !drawing::isDoorPanelModel(*model))
        return 0;
    for (int family = 0; family < 3; ++family)
        if (model->startsWith(QString::fromLatin1(kFamilies[family])))
            return family;
    return 0;
}

PanelModelGrid::PanelModelGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panelModelGrid"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes the scroll area ask `heightForWidth` when it resizes the grid. Without it the rows
    // would not get the height that their column count needs.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A cell painted while its picture was loading stays empty until this signal triggers another
    // paint.
    connect(&drawing::DoorPanels::version(), &drawing::DoorPanelVersion::changed, this,
            qOverload<>(&QWidget::update));
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void PanelModelGrid::setModels(const QStringList &codes, const std::optional<QString> &current)
{
    m_codes = codes;
    m_current = current;
    // A different number of models can mean a different number of rows, so the layout must ask for
    // the height again. The separate `update` covers the case where the size stays the same.
    updateGeometry();
    update();
}

int PanelModelGrid::columns(int width) const
{
    // As many columns as it takes to keep every cell at most 96 wide.
    const double inner = std::max(1, width - 2 * kGridPad);
    // n cells have n - 1 gaps between them, hence the extra gap on both sides of the division. A
    // width of 760 leaves 736 inside, and 746 / 106 = 7.04 rounds up to 8 columns.
    return std::max(1, int(std::ceil((inner + kGap) / (kMaxCell + kGap))));
}

double PanelModelGrid::cellWidth(int width) const
{
    const int n = columns(width);
    // The gaps are taken off before sharing out the rest: (736 - 70) / 8 = 83.25 at a width of
    // 760. The lower limits keep the size positive in a very narrow widget.
    return std::max(1.0, (std::max(1, width - 2 * kGridPad) - (n - 1) * kGap) / double(n));
}

QRect PanelModelGrid::cellRect(int index) const
{
    const int n = columns(width());
    const double w = cellWidth(width());
    const double h = w / kAspect;
    const int row = index / n;
    const int col = index % n;
    // Painting and hit testing both use this rectangle, so a click lands on the cell that is seen.
    // It is rounded outwards to whole pixels, which the gap of 10 absorbs without neighbours
    // overlapping.
    return QRectF(kGridPad + col * (w + kGap), kGridPad + row * (h + kGap), w, h).toAlignedRect();
}

std::optional<QString> PanelModelGrid::markedCode() const
{
    // The current model counts as marked only while the open tab contains it.
    if (m_current && m_codes.contains(*m_current))
        return m_current;
    return std::nullopt;
}

int PanelModelGrid::heightForWidth(int width) const
{
    // Without this return, zero rows would subtract a gap and give 14 instead of the 24 of
    // padding.
    if (m_codes.isEmpty())
        return 2 * kGridPad;
    const int n = columns(width);
    // Integer division rounded up: 17 models in 8 columns give (17 + 7) / 8 = 3 rows.
    const int rows = (int(m_codes.size()) + n - 1) / n;
    const double h = cellWidth(width) / kAspect;
    return int(std::ceil(2 * kGridPad + rows * h + (rows - 1) * kGap));
}

QSize PanelModelGrid::sizeHint() const
{
    // The height hint is worked out for the full dialog width; at other widths `heightForWidth`
    // decides.
    return {kDialogSize.width(), heightForWidth(kDialogSize.width())};
}

void PanelModelGrid::paintEvent(QPaintEvent *event)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::MTextStyle &codeStyle = MText::numS();
    for (int i = 0; i < m_codes.size(); ++i) {
        const QRect cell = cellRect(i);
        // Cells out of view are not painted, so their pictures are not loaded either.
        if (!cell.intersects(event->rect()))
            continue;
        // The lower part of the cell is kept for the code, so the picture frame ends above the gap
        // and the text line.
        const QRectF picture(cell.left(), cell.top(), cell.width(),
                             cell.height() - kCodeGap - codeStyle.lineHeight());
        const bool marked = m_current && *m_current == m_codes[i];
        const QImage image = scaledPicture(m_codes[i]);
        if (!image.isNull()) {
            QSizeF size = image.size();
            // The inset of 2 leaves room for the thicker border of the marked cell.
            size.scale(picture.adjusted(2, 2, -2, -2).size(), Qt::KeepAspectRatio);
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(picture.center().x() - size.width() / 2,
                               picture.center().y() - size.height() / 2, size.width(), size.height()),
                        image);
            p.restore();
        }
        const qreal border = marked ? 2 : 1;
        p.setPen(QPen(marked ? c.accent : c.line, border));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so insetting by half its width keeps the whole stroke
        // inside the picture area.
        p.drawRoundedRect(picture.adjusted(border / 2, border / 2, -border / 2, -border / 2), 4, 4);
        shared::drawStyledText(
            p, QRectF(cell.left(), picture.bottom() + kCodeGap, cell.width(), codeStyle.lineHeight()),
            Qt::AlignCenter, m_codes[i], codeStyle, c.ink2);
    }
}

QImage PanelModelGrid::scaledPicture(const QString &code)
{
    if (const auto found = m_scaled.constFind(code); found != m_scaled.constEnd())
        return *found;
    // Kept at 240 px high, enough for a cell at any zoom the dialog allows; nothing while loading.
    const QImage image = drawing::DoorPanels::image(code);
    // An empty picture is not cached, so the next paint asks for it again once it has loaded.
    if (image.isNull())
        return image;
    // Smaller pictures are kept as they are; enlarging them here would add no detail.
    const QImage scaled = image.height() > kPictureHeight
                              ? image.scaledToHeight(kPictureHeight, Qt::SmoothTransformation)
                              : image;
    m_scaled.insert(code, scaled);
    return scaled;
}

void PanelModelGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A click in a gap, in the padding or below the last row matches no cell and emits nothing.
    for (int i = 0; i < m_codes.size(); ++i) {
        if (cellRect(i).contains(event->position().toPoint())) {
            emit picked(m_codes[i]);
            return;
        }
    }
}

PanelModelPicker::PanelModelPicker(std::optional<QString> model, QWidget *parent)
    : QWidget(parent), m_model(std::move(model)), m_tabs(new shared::MTabs({}, 0, this)),
      m_scroll(new QScrollArea(this)), m_grid(new PanelModelGrid),
      m_plain(new shared::MButton(QString(), shared::MButtonKind::ghost, this)),
      m_cancel(new shared::MButton(QString(), shared::MButtonKind::ghost, this))
{
    setObjectName(QStringLiteral("panelModelPicker"));
    m_tabs->setObjectName(QStringLiteral("panelModelTabs"));
    m_plain->setObjectName(QStringLiteral("plainPanelButton"));
    m_cancel->setObjectName(QStringLiteral("panelPickerCancel"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_grid);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to follow `setWidget`, which turns the background filling of its widget on.
    m_grid->setAutoFillBackground(false);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 8, 8, 8);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_plain);
    buttons->addWidget(m_cancel);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabs);
    column->addWidget(m_scroll, 1);
    column->addLayout(buttons);

    // With no model set the door is already plain, so the choice is not offered.
    m_plain->setVisible(m_model.has_value());
    connect(m_tabs, &shared::MTabs::changed, this, &PanelModelPicker::setTab);
    connect(m_grid, &PanelModelGrid::picked, this, [this](const QString &code) { emit finished(code); });
    connect(m_plain, &QAbstractButton::clicked, this, [this] { emit finished(QString()); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { emit finished(std::nullopt); });
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this, [this] { setTexts(); });
    // The tabs were created without labels, so the texts come first and the tab of the current
    // model is opened afterwards.
    setTexts();
    setTab(panelFamilyOf(m_model));
}

void PanelModelPicker::setTab(int tab)
{
    if (tab < 0 || tab > 2)
        return;
    m_tab = tab;
    m_tabs->setIndex(tab);
    // The model is passed for every family; the grid marks it only where its code appears.
    m_grid->setModels(panelFamily(tab), m_model);
    // Each tab starts at its top instead of keeping the scroll position of the previous one.
    m_scroll->verticalScrollBar()->setValue(0);
}

void PanelModelPicker::setTexts()
{
    const l10n::S &s = currentS();
    m_tabs->setLabels({texts::anthracite(s), texts::white(s), texts::classic(s)});
    // The index is set again after the labels are replaced, so a change of language keeps the open
    // tab.
    m_tabs->setIndex(m_tab);
    m_plain->setText(texts::plainPanel(s));
    m_cancel->setText(s.cancel());
}

QCoro::Task<std::optional<QString>> pickPanelModel(QWidget *context, std::optional<QString> model)
{
    const QString title = texts::panelDesign(currentS());
    // A prepared answer for this title replaces the dialog. The outer optional says whether there
    // is one, and an empty inner one stands for cancelling. Any other answer must hold a
    // `QString`, or `any_cast` throws.
    if (auto answer = shared::DialogSeam::take(title)) {
        if (!*answer)
            co_return std::nullopt;
        co_return std::any_cast<QString>(**answer);
    }
    QWidget *host = shared::hostWindow(context);
    // Without a window to sit on, the call ends as if it had been cancelled.
    if (!host)
        co_return std::nullopt;
    auto *dialog = new QDialog(host, Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setObjectName(QStringLiteral("panelModelDialog"));
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *picker = new PanelModelPicker(std::move(model), dialog);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picker);
    // Leaves 16 px of the host free on each side where possible, but never goes below 320. A host
    // of 700 × 500 gives 668 × 468.
    const QSize size(std::min(kDialogSize.width(), std::max(320, host->width() - 32)),
                     std::min(kDialogSize.height(), std::max(320, host->height() - 32)));
    dialog->setFixedSize(size);
    // The host's centre is converted to screen coordinates, because a dialog is a window of its
    // own and is not placed relative to its parent.
    dialog->move(host->mapToGlobal(QPoint(host->width() / 2, host->height() / 2)) -
                 QPoint(size.width() / 2, size.height() / 2));
    // Held by a shared pointer because the dialog deletes itself on closing, while the answer is
    // read after that. It stays empty if the dialog closes without `finished`, and that reads as
    // cancelled.
    auto answer = std::make_shared<std::optional<QString>>();
    QObject::connect(picker, &PanelModelPicker::finished, dialog,
                     [dialog, answer](const std::optional<QString> &value) {
                         *answer = value;
                         // The empty string of the plain choice is still a value, so it accepts
                         // the dialog; only `nullopt` rejects it.
                         if (value)
                             dialog->accept();
                         else
                             dialog->reject();
                     });
    dialog->open();
    co_await shared::dialogFinished(dialog);
    co_return *answer;
}

PanelModelButton::PanelModelButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("panelModelButton"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The 56 px thumbnail with 8 px above and below it, matching the rectangle in `paintEvent`.
    setFixedHeight(56 + 16);
    connect(this, &QAbstractButton::clicked, this, [this] { pick(); });
    connect(&drawing::DoorPanels::version(), &drawing::DoorPanelVersion::changed, this,
            qOverload<>(&QWidget::update));
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
    // The labels are read while painting, so a repaint is enough to change the language.
    connect(&l10n::StringsScope::instance(), &l10n::StringsScope::changed, this,
            qOverload<>(&QWidget::update));
}

void PanelModelButton::setModel(std::optional<QString> model)
{
    // Setting a model only repaints and does not call `m_onPicked`, so the owner can pass a pick
    // back here without starting a loop.
    if (model == m_model)
        return;
    m_model = std::move(model);
    update();
}

QString PanelModelButton::shownText() const
{
    return m_model ? *m_model : texts::plainPanel(currentS());
}

QSize PanelModelButton::sizeHint() const
{
    return {240, 56 + 16};
}

QCoro::Task<> PanelModelButton::pick()
{
    // The button may be destroyed while the dialog is open, so it is checked before any member is
    // used after the wait.
    const QPointer<PanelModelButton> self(this);
    const std::optional<QString> answer = co_await pickPanelModel(this, m_model);
    if (!self || !answer)
        co_return;
    // Called through a copy, which stays valid even if the callback replaces `m_onPicked` or
    // destroys the button. The button does not change its own model here; the owner does that
    // through `setModel`.
    const auto picked = m_onPicked;
    if (!picked)
        co_return;
    // Here the dialog's empty string becomes `nullopt`, which to the callback means the plain
    // panel. A cancelled dialog has already returned above.
    if (answer->isEmpty())
        picked(std::nullopt);
    else
        picked(*answer);
}

void PanelModelButton::paintEvent(QPaintEvent *)
{
    const theme::MColors &c = theme::Theme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the 1 px outline on whole pixels and inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (underMouse() || isDown())
        p.fillPath(shape, theme::Theme::instance().data().hover);
    p.setPen(QPen(c.lineStrong, 1));
    p.drawPath(shape);

    const QRectF thumb(8, 8, 28, 56);
    // The sunken block stands both for a plain panel and for a picture that has not loaded yet.
    if (m_model && !drawing::DoorPanels::image(*m_model).isNull())
        paintPicture(p, thumb, *m_model);
    else
        p.fillRect(thumb, c.sunken);

    constexpr int kChevron = 18;
    const QRectF chevron(width() - 8 - kChevron, (height() - kChevron) / 2.0, kChevron, kChevron);
    p.drawPixmap(chevron.topLeft(),
                 shared::tintedIcon(chevronRight(), kChevron, c.ink3, devicePixelRatioF()));
    const qreal left = thumb.right() + 12;
    // The text takes what lies between thumbnail and chevron: at a width of 240 that is 214 - 8 -
    // 48 = 158. A very narrow button gives 0 instead of a negative width.
    const qreal textWidth = std::max<qreal>(0, chevron.left() - 8 - left);
    // Centres the two text lines as one block; the second starts directly below the first.
    const qreal top = (height() - MText::bodyS().lineHeight() - MText::body().lineHeight()) / 2;
    shared::drawStyledText(p, QRectF(left, top, textWidth, MText::bodyS().lineHeight()),
                           Qt::AlignLeft | Qt::AlignVCenter, texts::panelDesign(currentS()), MText::bodyS(),
                           c.ink3);
    shared::drawStyledText(
        p, QRectF(left, top + MText::bodyS().lineHeight(), textWidth, MText::body().lineHeight()),
        Qt::AlignLeft | Qt::AlignVCenter, shownText(), MText::body(), c.ink);
}

} // namespace mirovel::features::configurator
