/*
 * Builds and paints the side rail, the bottom bar and the small buttons they are made of. A caller
 * passes the whole state to ShellRail::rebuild or BottomBar::rebuild; each deletes its m_content
 * and builds a new one, so entries are not updated in place. Clicks alter no state here: they go
 * to AppShell, which gets the module, language or theme asked for, and the marked entry stays as
 * built until the next rebuild. The painted widgets read the theme's colours at paint time and
 * mostly draw their icons through tintedIcon.
 */
#include "features/shell/shell_parts.h"

#include "features/shell/shell_icons.h"
#include "features/shell/shell_texts.h"
#include "l10n/strings_scope.h"
#include "shared/elided_text.h"
#include "shared/kbd.h"
#include "shared/m_label.h"
#include "shared/m_segmented.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace mirovel::features::shell {

using theme::ColorRole;
using theme::MText;

namespace {

constexpr int kHeaderHeight = 56;
constexpr int kNavHeight = 34;

// The colour is copied into the palette when the line is made, so a line takes a new theme's
// colour only when a rebuild replaces it.
QFrame *line(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFixedHeight(1);
    // Without this a child widget does not fill itself with its palette's Window colour, and the
    // line would not show.
    frame->setAutoFillBackground(true);
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, theme::Theme::colors().line);
    frame->setPalette(p);
    return frame;
}

/** The full rail's search box: a tap opens the command palette. */
class SearchBox : public QAbstractButton
{
public:
    explicit SearchBox(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(34);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 0, 6, 0);
        layout->setSpacing(8);
        auto *icon = new QLabel(this);
        // Tinted once at construction, unlike the box around it, which paintEvent draws in the
        // current colours; the icon follows a theme change only through a rebuild.
        icon->setPixmap(tintedIcon(shellIcon(QStringLiteral("search")), 16, theme::Theme::colors().ink3));
        m_text = new shared::MLabel(MText::bodyS(), ColorRole::ink3, this);
        // Ignored lets the layout make the label narrower than its text, so a long hint cannot
        // force the rail wider.
        m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(icon);
        layout->addWidget(m_text, 1);
        layout->addWidget(new shared::Kbd(QStringLiteral("⌘K"), false, this));
    }
    // The hint lives in the child label; the button's own text() stays empty.
    void setHint(const QString &hint) { m_text->setText(hint); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const theme::MColors &c = theme::Theme::colors();
        p.setPen(QPen(c.line, 1));
        p.setBrush(c.surface);
        // The half pixel inset puts the centre of the 1 px pen inside the widget; on the bare rect
        // half of the outline would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

private:
    shared::MLabel *m_text;
};

/** The full rail's profile row: initial in a circle, "Profile" over the user's name, chevron. */
class ProfileRow : public shared::HoverButton
{
public:
    ProfileRow(const QString &userName, const QString &title, QWidget *parent)
        : shared::HoverButton(parent), m_userName(userName), m_title(title)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(44);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const theme::MColors &c = theme::Theme::colors();
        if (isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.sunken);
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        // The circle has radius 14 and starts 8 px from the left edge, so it covers x 8 to 36.
        const QPointF centre(8 + 14, height() / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(c.accentSoft);
        p.drawEllipse(centre, 14, 14);
        p.setPen(c.accentInk);
        p.setFont(MText::weight(MText::label(), 600).font());
        // An empty name still gets a sign in the circle.
        const QString initial = m_userName.isEmpty() ? QStringLiteral("?") : m_userName.left(1).toUpper();
        p.drawText(QRectF(centre.x() - 14, centre.y() - 14, 28, 28), Qt::AlignCenter, initial);
        // The text starts at 22 + 14 + 10 = 46. The 24 px taken off the width are for the chevron:
        // in a row 200 px wide the text has 130 px and ends at 176, and the chevron covers 178 to
        // 194.
        const qreal textLeft = centre.x() + 14 + 10;
        const qreal textWidth = width() - textLeft - 24;
        p.setPen(c.ink);
        p.setFont(MText::weight(MText::label(), 500).font());
        p.drawText(QRectF(textLeft, 5, textWidth, 17), Qt::AlignLeft | Qt::AlignVCenter, m_title);
        p.setPen(c.ink3);
        p.setFont(MText::bodyS().font());
        // Runs after setFont, because p.font() must be the font the name is drawn in for the
        // measured width to fit.
        const QString name = shared::ElidedTexts::on(this)->elide(m_userName, p.font(), textWidth);
        // The two text lines take y 5 to 22 and 22 to 39, which leaves 5 px above and below in the
        // fixed height of 44. A change to that height must move both.
        p.drawText(QRectF(textLeft, 22, textWidth, 17), Qt::AlignLeft | Qt::AlignVCenter, name);
        p.drawPixmap(QPointF(width() - 22, height() / 2.0 - 8),
                     tintedIcon(shellIcon(QStringLiteral("chevron")), 16, c.ink3));
    }

private:
    QString m_userName;
    QString m_title;
};

} // namespace

// Recolours a copy of the icon's pixmap and leaves the icon alone, so one icon can be drawn in
// different colours.
QPixmap tintedIcon(const QIcon &icon, int size, const QColor &color)
{
    QPixmap pixmap = icon.pixmap(size, size);
    // An empty icon gives a null pixmap, which QPainter cannot paint on; it goes back as it is and
    // the caller draws nothing.
    if (pixmap.isNull())
        return pixmap;
    QPainter tint(&pixmap);
    // SourceIn keeps the pixmap's alpha and replaces its colour, so the fill takes the shape of
    // the drawing, soft edges included. The icon's own colours are lost.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(pixmap.rect(), color);
    return pixmap;
}

ProductMark::ProductMark(QWidget *parent) : QWidget(parent)
{
    setFixedSize(24, 24);
    // The mark paints from the current colours, so a repaint is all it needs when the theme
    // changes.
    connect(&theme::Theme::instance(), &theme::Theme::changed, this, qOverload<>(&QWidget::update));
}

void ProductMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::MColors &c = theme::Theme::colors();
    p.setPen(Qt::NoPen);
    p.setBrush(c.ink);
    p.drawRoundedRect(QRectF(0, 0, 24, 24), 6, 6);
    p.setBrush(c.accent);
    // The accent pane covers x 6 to 11 over the full inner height, 6 to 18. The two panes on the
    // right start at x 13, which leaves a gap of 2 px between all three.
    p.drawRoundedRect(QRectF(6, 6, 5, 12), 1, 1);
    p.setBrush(c.bg);
    p.drawRoundedRect(QRectF(13, 6, 5, 5), 1, 1);
    p.drawRoundedRect(QRectF(13, 13, 5, 5), 1, 1);
}

// Selection and compactness are fixed here and have no setters; a change of either needs a new
// entry from ShellRail::rebuild.
NavItem::NavItem(const ShellItem &item, bool selected, bool compact, QWidget *parent)
    : shared::HoverButton(parent), m_icon(item.icon), m_selected(selected), m_compact(compact)
{
    setObjectName(QStringLiteral("nav_") + item.id);
    setText(item.label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kNavHeight);
    // The compact entry paints no label, so the tooltip is where its name can be read.
    if (compact)
        setToolTip(item.label);
    setProperty("selected", selected);
}

QSize NavItem::sizeHint() const
{
    // With the 8 px margins rebuild puts on each side, the compact entry asks for 40 + 16 = 56 px,
    // as wide as the compact header: 16 + 24 + 16.
    return QSize(m_compact ? 40 : 200, kNavHeight);
}

void NavItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::MColors &c = theme::Theme::colors();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Selection is tested first, so the selected entry looks the same under the pointer.
    if (m_selected) {
        p.setPen(QPen(c.line, 1));
        p.setBrush(c.surface);
        p.drawRoundedRect(box, 6, 6);
    } else if (isHovered()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.sunken);
        p.drawRoundedRect(box, 6, 6);
    }
    const QColor ink = m_selected ? c.ink : c.ink2;
    // From here x is the left edge of the next thing to draw, and each part moves it on. A compact
    // entry 40 px wide puts its icon at (40 - 18) / 2 = 11.
    qreal x = m_compact ? (width() - 18) / 2.0 : 10;
    if (m_selected && !m_compact) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.accent);
        p.drawRoundedRect(QRectF(x, (height() - 14) / 2.0, 2, 14), 1, 1);
        // The accent bar pushes the rest to the right: in the full rail the icon starts at 20 when
        // selected and at 10 otherwise, and the label at 48 or 38.
        x += 2 + 8;
    }
    p.drawPixmap(QPointF(x, (height() - 18) / 2.0), tintedIcon(m_icon, 18, ink));
    if (m_compact)
        return;
    x += 18 + 10;
    p.setPen(ink);
    const QFont font = MText::weight(MText::body(), m_selected ? 500 : 400).font();
    p.setFont(font);
    // Keeps 8 px free on the right: a selected entry 200 px wide has 200 - 48 - 8 = 144 px for its
    // label, and a longer one ends in an ellipsis.
    const qreal available = width() - x - 8;
    p.drawText(QRectF(x, 0, available, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(text(), Qt::ElideRight, int(available)));
}

IconButton::IconButton(const QIcon &icon, int iconSize, theme::ColorRole role, QWidget *parent)
    : shared::HoverButton(parent), m_iconSize(iconSize), m_role(role)
{
    setIcon(icon);
    setCursor(Qt::PointingHandCursor);
    // A virtual call in a constructor runs this class's own version, so a subclass's sizeHint
    // would not count here. m_iconSize is already set; an 18 px icon gives a 32 px square.
    setFixedSize(sizeHint());
}

// The role is turned into a colour only in paintEvent, so storing it and asking for a repaint is
// enough.
void IconButton::setIconRole(theme::ColorRole role)
{
    m_role = role;
    update();
}

QSize IconButton::sizeHint() const
{
    return QSize(m_iconSize + 14, m_iconSize + 14);
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::MColors &c = theme::Theme::colors();
    if (isHovered()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.sunken);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    p.drawPixmap(QPointF((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0),
                 tintedIcon(icon(), m_iconSize, c.role(m_role)));
}

ShellRail::ShellRail(AppShell *shell) : QWidget(shell), m_shell(shell)
{
    setObjectName(QStringLiteral("shellRail"));
    auto *layout = new QVBoxLayout(this);
    // The free pixel on the right is where paintEvent draws the border; content over it would hide
    // the line.
    layout->setContentsMargins(0, 0, 1, 0);
    layout->setSpacing(0);
}

void ShellRail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const theme::MColors &c = theme::Theme::colors();
    p.fillRect(rect(), c.panel);
    p.fillRect(QRect(width() - 1, 0, 1, height()), c.line);
}

// Replaces the whole content, so pointers to widgets inside the rail do not outlive a call. The
// bell is the exception: it belongs to the caller, may be null, and is carried from one content to
// the next. If no item has the number in `module`, no entry is selected.
void ShellRail::rebuild(bool compact, const QList<ShellItem> &items, int module, l10n::Lang lang, bool dark,
                        const QString &userName, const QString &companyName, QWidget *bell)
{
    const l10n::S &s = l10n::currentS();
    // Must come before the delete: a bell left in the old header would be destroyed with it as its
    // child.
    if (bell)
        bell->setParent(m_shell); // kept out of the content that is about to go
    // Deletes the old entries and their connections, and takes the widget out of the rail's
    // layout. On the first call the pointer is null and nothing happens.
    delete m_content;
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(railHeader(compact, companyName, bell));
    column->addWidget(line(m_content));
    if (compact && bell) {
        // The compact header holds the mark alone; the bell stands first under it.
        bell->setParent(m_content);
        column->addSpacing(8);
        column->addWidget(bell, 0, Qt::AlignHCenter);
        // QWidget::setParent hides the widget it moves, so the bell has to be shown again after
        // each move.
        bell->show();
    }

    if (!compact) {
        auto *search = new SearchBox(m_content);
        search->setObjectName(QStringLiteral("railSearch"));
        search->setHint(s.commandHint());
        connect(search, &QAbstractButton::clicked, m_shell, &AppShell::paletteRequested);
        auto *searchBox = new QWidget(m_content);
        auto *searchLayout = new QVBoxLayout(searchBox);
        searchLayout->setContentsMargins(10, 10, 10, 6);
        searchLayout->addWidget(search);
        column->addWidget(searchBox);
    } else {
        column->addSpacing(8);
    }

    for (const ShellItem &item : items) {
        auto *entry = new NavItem(item, item.module == module, compact, m_content);
        // The lambda outlives this loop and the caller's list, so it keeps a copy of the number
        // and not the reference to the item.
        const int number = item.module;
        connect(entry, &QAbstractButton::clicked, m_shell,
                [this, number] { emit m_shell->goRequested(number); });
        auto *box = new QWidget(m_content);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(8, 1, 8, 1);
        boxLayout->addWidget(entry);
        column->addWidget(box);
    }
    // Takes up the spare height, which keeps the entries at the top and the footer at the bottom.
    column->addStretch(1);
    column->addWidget(line(m_content));

    column->addWidget(railFooter(compact, lang, dark, userName));
    // A child made under a parent that is already visible starts hidden, as happens from the
    // second build on.
    m_content->show();
}

// Parents the header to m_content, so rebuild must have made the new content first. In the compact
// rail the bell is not touched here; rebuild places it itself.
QWidget *ShellRail::railHeader(bool compact, const QString &companyName, QWidget *bell)
{
    auto *header = new QWidget(m_content);
    header->setFixedHeight(kHeaderHeight);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(compact ? 16 : 14, 0, compact ? 16 : 8, 0);
    headerRow->setSpacing(10);
    headerRow->addWidget(new ProductMark(header));
    if (!compact) {
        auto *names = new QWidget(header);
        auto *namesColumn = new QVBoxLayout(names);
        namesColumn->setContentsMargins(0, 0, 0, 0);
        namesColumn->setSpacing(0);
        auto *word = new shared::MLabel(QStringLiteral("mirovel"), MText::make(15, 1.1, 600, -0.01),
                                        ColorRole::ink, names);
        auto *company = new shared::MLabel(MText::label(), ColorRole::ink3, names);
        company->setObjectName(QStringLiteral("railCompany"));
        // Lets the column shrink below the company name's width, so a long name does not push the
        // bell out of the header.
        company->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        company->setElided(true);
        company->setText(companyName);
        namesColumn->addWidget(word);
        namesColumn->addWidget(company);
        headerRow->addWidget(names, 1);
        if (bell) {
            bell->setParent(header);
            headerRow->addWidget(bell);
            bell->show();
        }
    } else {
        headerRow->addStretch(1);
    }
    return header;
}

// Like the header it hangs on the current m_content. The values it shows are those passed in; the
// controls are not updated later.
QWidget *ShellRail::railFooter(bool compact, l10n::Lang lang, bool dark, const QString &userName)
{
    const l10n::S &s = l10n::currentS();
    auto *footer = new QWidget(m_content);
    auto *footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(compact ? 0 : 10, 10, compact ? 0 : 10, 10);
    footerColumn->setSpacing(6);
    if (compact) {
        // The icon shows the theme a click leads to: the sun while dark is on. The handler keeps
        // `dark` from this build, so the button offers the opposite again only after a rebuild.
        auto *theme = new IconButton(shellIcon(dark ? QStringLiteral("sun") : QStringLiteral("moon")), 18,
                                     ColorRole::ink2, footer);
        theme->setObjectName(QStringLiteral("railTheme"));
        connect(theme, &QAbstractButton::clicked, m_shell,
                [this, dark] { emit m_shell->themeRequested(!dark); });
        footerColumn->addWidget(theme, 0, Qt::AlignHCenter);
    } else {
        auto *language = new shared::MSegmented(footer);
        language->setObjectName(QStringLiteral("railLanguage"));
        language->setItems({{int(l10n::Lang::sq), QStringLiteral("SQ")},
                            {int(l10n::Lang::en), QStringLiteral("EN")},
                            {int(l10n::Lang::sr), QStringLiteral("SR")}});
        // Set before the connection is made, so showing the current language cannot be taken for a
        // pick by the user.
        language->setValue(int(lang));
        // The items are keyed by the enum's integer values, and the handler turns the picked
        // integer back into a Lang.
        connect(language, &shared::MSegmented::changed, m_shell, [this](const QVariant &value) {
            emit m_shell->languagePicked(l10n::Lang(l10n::Lang::Value(value.toInt())));
        });
        footerColumn->addWidget(language);
        auto *profile = new ProfileRow(userName, texts::profile(s), footer);
        profile->setObjectName(QStringLiteral("railProfile"));
        connect(profile, &QAbstractButton::clicked, m_shell, &AppShell::profileRequested);
        footerColumn->addWidget(profile);
    }
    return footer;
}

BarCell::BarCell(const QIcon &icon, const QString &label, theme::ColorRole iconRole,
                 theme::ColorRole labelRole, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_iconRole(iconRole), m_labelRole(labelRole)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(60);
}

QSize BarCell::sizeHint() const
{
    return QSize(60, 60);
}

void BarCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::MColors &c = theme::Theme::colors();
    // Centres icon, gap and label as one block of 22 + 3 + 14 = 39 px. In the 60 px cell it starts
    // at 10.5, and the label starts 25 px lower, at 35.5.
    const qreal top = (height() - 22 - 3 - 14) / 2.0;
    p.drawPixmap(QPointF((width() - 22) / 2.0, top), tintedIcon(m_icon, 22, c.role(m_iconRole)));
    const QFont font = MText::label().withSize(11).font();
    p.setFont(font);
    p.setPen(c.role(m_labelRole));
    p.drawText(QRectF(2, top + 25, width() - 4, 14), Qt::AlignCenter,
               QFontMetrics(font).elidedText(text(), Qt::ElideRight, width() - 4));
}

BottomBar::BottomBar(AppShell *shell) : QWidget(shell), m_shell(shell)
{
    setObjectName(QStringLiteral("shellBottomBar"));
    // The 60 px of a BarCell plus one for the line paintEvent draws on top; the layout's top
    // margin keeps the cells off that line.
    setFixedHeight(61);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 1, 0, 0);
}

void BottomBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const theme::MColors &c = theme::Theme::colors();
    p.fillRect(rect(), c.panel);
    p.fillRect(QRect(0, 0, width(), 1), c.line);
}

// Deletes and rebuilds the cells as the rail does, so a cell pointer is good only until the next
// call.
void BottomBar::rebuild(const QList<ShellItem> &items, int module, const QString &moreLabel)
{
    delete m_content;
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    static constexpr int kBarModules[] = {0, 1, 3, 6};
    bool moduleInBar = false;
    // The outer loop runs over the bar's own list, so cells keep that order however `items` is
    // sorted. A number with no item gets no cell, and the others share its width.
    for (const int number : kBarModules) {
        moduleInBar = moduleInBar || number == module;
        for (const ShellItem &item : items) {
            if (item.module != number)
                continue;
            const bool current = item.module == module;
            auto *cell = new BarCell(item.icon, item.label, current ? ColorRole::ink : ColorRole::ink3,
                                     current ? ColorRole::ink : ColorRole::ink3, m_content);
            cell->setObjectName(QStringLiteral("tab_") + item.id);
            connect(cell, &QAbstractButton::clicked, m_shell,
                    [this, number] { emit m_shell->goRequested(number); });
            row->addWidget(cell, 1);
        }
    }
    // "More" stands for the modules outside the bar: with module 2 open its icon turns to full
    // ink, with module 3 it stays pale. Its label keeps the pale colour in both cases.
    auto *more = new BarCell(shellIcon(QStringLiteral("menu")), moreLabel,
                             moduleInBar ? ColorRole::ink3 : ColorRole::ink, ColorRole::ink3, m_content);
    more->setObjectName(QStringLiteral("tabMore"));
    connect(more, &QAbstractButton::clicked, m_shell, &AppShell::openDrawer);
    row->addWidget(more, 1);
    m_content->show();
}

} // namespace mirovel::features::shell
