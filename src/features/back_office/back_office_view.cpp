/*
 * Lays out the back office as a rail of sections beside a top bar and one scrolled section, or,
 * below a width limit, with the rail in a drawer that the top bar opens. AdminView takes the
 * current section from the page's state; a tap in the rail travels through choose() to the page's
 * select(). build() makes the lasting frame once and showSection() replaces the rail, bar and
 * section in it, while refreshSection() updates the section in place. The counts are taken from
 * the data once, in the constructor, and serve both the rail and the narrow title.
 */
#include "features/back_office/back_office_view.h"

#include "features/back_office/back_office_avatar.h"
#include "features/back_office/back_office_filters.h"
#include "features/back_office/back_office_sections.h"
#include "features/back_office/back_office_values.h"
#include "features/back_office/leads_backend.h"
#include "features/back_office/social_backend.h"
#include "features/shell/shell_icons.h"
#include "l10n/strings_scope.h"
#include "shared/kit_icons.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/scroll_column.h"
#include "theme/text_styles.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirovel::features::back_office {

using theme::ColorRole;
using theme::MText;

namespace {

// The rail's own dark look, the same in both themes.
const QColor kRailBackground(0x15, 0x17, 0x1B);
// Ground of the selected entry and also of the footer with the address.
const QColor kRailSelected(0x23, 0x26, 0x2D);
const QColor kRailBright(0xE8, 0xE9, 0xEC);
const QColor kRailMuted(0x8A, 0x8F, 0x99);
const QColor kRailPill(0x2B, 0x2F, 0x37);

/** A label in a fixed colour of the rail. */
QLabel *railLabel(const QString &text, const theme::MTextStyle &style, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Keeps a text such as the e-mail address from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

/** One entry of the rail: icon, label and count; selected entries stand on a lighter ground. */
class RailItem : public QAbstractButton
{
public:
    RailItem(const AdminSectionInfo &info, bool selected, std::optional<int> count, QWidget *parent)
        : QAbstractButton(parent), m_selected(selected), m_count(count)
    {
        setObjectName(QStringLiteral("adminRail_") + QLatin1String(info.id));
        // The base class only stores the text and icon; paintEvent() reads them back and draws
        // them itself.
        setText(info.label);
        setIcon(shell::shellIcon(info.icon));
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(38);
        if (showsCount())
            setProperty("count", *m_count);
    }
    // Tests presence before value, so callers may dereference m_count once this is true. A count
    // of zero is treated like no count.
    bool showsCount() const { return m_count && *m_count > 0; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(kRailSelected);
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        const QColor ink = m_selected ? kRailBright : kRailMuted;
        QPixmap glyph = icon().pixmap(18, 18);
        {
            // SourceIn keeps the icon's transparency and replaces its colour with the ink. The
            // inner scope ends this painter before the pixmap is drawn below.
            QPainter tint(&glyph);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(glyph.rect(), ink);
        }
        painter.drawPixmap(QRect(10, (height() - 18) / 2, 18, 18), glyph);
        // Right edge left for the label, moved in when there is a pill. In an entry 200 wide it is
        // 190; a number 8 wide makes a pill of 22 from 168, so the label ends at 162 and gets 126
        // pixels.
        int right = width() - 10;
        if (showsCount()) {
            const QString number = QString::number(*m_count);
            painter.setFont(MText::numS().font());
            const int w = painter.fontMetrics().horizontalAdvance(number) + 14;
            const QRectF pill(right - w, (height() - 20) / 2.0, w, 20);
            // Read at each paint, so the pill follows a change of theme although the rail's own
            // colours are fixed.
            QColor ground = theme::Theme::colors().accent;
            ground.setAlphaF(0.2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_selected ? ground : kRailPill);
            painter.drawRoundedRect(pill, 10, 10);
            // The pill was filled without a pen, and text needs one to show.
            painter.setPen(kRailBright);
            painter.drawText(pill, Qt::AlignCenter, number);
            right = int(pill.left()) - 6;
        }
        const theme::MTextStyle style = MText::weight(MText::body(), m_selected ? 600 : 400);
        // Must be set before the text is elided below: the painter's metrics follow its current
        // font, and the selected weight is wider.
        painter.setFont(style.font());
        painter.setPen(ink);
        const QRect textBox(36, 0, right - 36, height());
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
    }

private:
    bool m_selected;
    std::optional<int> m_count;
};

/** The product's mark: a rounded square in the accent gradient with the initial. */
class RailMark : public QWidget
{
public:
    explicit RailMark(QWidget *parent) : QWidget(parent) { setFixedSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, theme::Theme::colors().accent);
        gradient.setColorAt(1, theme::Theme::colors().info);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        QFont font = MText::headingS().font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("M"));
    }
};

/** A dimmed cover of the page with the rail at its left; a tap beside the rail closes it. */
class AdminDrawer : public QWidget
{
public:
    AdminDrawer(AdminView *view, QWidget *rail) : QWidget(view), m_view(view), m_rail(rail)
    {
        setObjectName(QStringLiteral("adminDrawer"));
        // The drawer takes ownership, so the rail is destroyed with it. Changing the parent hides
        // a widget, hence the show() that follows.
        rail->setParent(this);
        rail->show();
        setGeometry(view->rect());
        rail->setGeometry(0, 0, AdminView::kDrawerWidth, height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 90));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Presses that the rail's widgets leave unhandled arrive here too, so the position
        // decides: a press on the rail's bare ground keeps the drawer open.
        if (event->position().x() > AdminView::kDrawerWidth)
            m_view->closeDrawer();
    }
    void resizeEvent(QResizeEvent *) override
    {
        // AdminView resizes the drawer with itself; this passes the new height on to the rail.
        m_rail->setGeometry(0, 0, AdminView::kDrawerWidth, height());
    }

private:
    AdminView *m_view;
    QWidget *m_rail;
};

} // namespace

QToolButton *adminIconButton(const char *name, const QIcon &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

AdminFilters *adminSearchBar(AdminPage &page, const QString &hint, QWidget *parent)
{
    // The callback keeps this pointer, so the page must outlive the search field.
    AdminPage *target = &page;
    auto *filters = new AdminFilters(
        hint,
        [target](const QString &text) {
            // Stored before the refresh, so whatever the refresh reads from the state is already
            // the new text.
            target->state().search = text;
            target->refreshSection();
        },
        parent);
    // The text lives in the page's state, not in the field, so a field built anew starts with the
    // current search.
    filters->setSearchText(page.state().search);
    return filters;
}

AdminListHead adminListHead(AdminPage &page, const QString &name, const QString &hint, QVBoxLayout *column,
                            QWidget *parent)
{
    // Hands back pointers to widgets owned by `parent`. The caption and the button are made
    // without text, which is left to the caller. Object names grow from `name`: "x" gives
    // "xFilters", "xCaption" and "xEmail".
    AdminListHead head{};
    head.filters = adminSearchBar(page, hint, parent);
    head.filters->setObjectName(name + QStringLiteral("Filters"));
    column->addWidget(head.filters);
    head.line = new QHBoxLayout;
    head.line->setSpacing(8);
    head.caption = new shared::MLabel(MText::bodyS(), ColorRole::ink3, parent);
    head.caption->setObjectName(name + QStringLiteral("Caption"));
    head.caption->setWordWrap(true);
    // The stretch gives the caption the spare width, in which it wraps, while the button keeps its
    // own size.
    head.line->addWidget(head.caption, 1);
    head.email = new shared::MButton(QString(), shared::MButtonKind::secondary, parent);
    head.email->setObjectName(name + QStringLiteral("Email"));
    head.email->setIcon(shared::kitIcon(shared::KitIcon::mail));
    head.email->setButtonHeight(36);
    head.line->addWidget(head.email);
    column->addLayout(head.line);
    return head;
}

// Selection and counts are fixed at construction; to show others, AdminView builds a new rail.
// Both callbacks are copied into the click handlers and may be empty.
AdminRail::AdminRail(AdminSection selected, const QHash<AdminSection, int> &counts, const QString &email,
                     std::function<void(AdminSection)> select, std::function<void()> signOut, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("adminRail"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 18, 10, 12);
    column->setSpacing(2);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new RailMark(this));
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(railLabel(QStringLiteral("Mirovel"), MText::headingS(), kRailBright, this));
    names->addWidget(
        railLabel(QStringLiteral("SUPER ADMIN"), MText::overline().withSize(9), kRailMuted, this));
    head->addLayout(names, 1);
    column->addLayout(head);
    column->addSpacing(18);
    const QList<AdminSectionInfo> &sections = adminSections();
    for (int i = 0; i < sections.size(); ++i) {
        // The group heading goes before the sixth entry by position alone, so adding, removing or
        // moving a section ahead of it in adminSections() means adjusting this index.
        if (i == 5) {
            column->addSpacing(14);
            auto *group =
                railLabel(QStringLiteral("BIZNESI"), MText::overline().withSize(10), kRailMuted, this);
            group->setContentsMargins(12, 0, 0, 4);
            column->addWidget(group);
        }
        const AdminSectionInfo &info = sections[i];
        // A section missing from the hash has no count at all, which is passed on as nullopt.
        const auto count = counts.constFind(info.section);
        auto *item =
            new RailItem(info, info.section == selected,
                         count == counts.constEnd() ? std::nullopt : std::optional<int>(*count), this);
        // Captures the section by value, so the handler does not depend on the loop's `info`
        // reference.
        connect(item, &QAbstractButton::clicked, this, [select, section = info.section] {
            if (select)
                select(section);
        });
        column->addWidget(item);
    }
    column->addStretch(1);
    auto *footer = new QWidget(this);
    // A plain widget paints no ground of its own; with this it fills itself with the Window colour
    // set below.
    footer->setAutoFillBackground(true);
    QPalette ground = footer->palette();
    ground.setColor(QPalette::Window, kRailSelected);
    footer->setPalette(ground);
    auto *line = new QHBoxLayout(footer);
    line->setContentsMargins(10, 8, 6, 8);
    line->setSpacing(8);
    line->addWidget(new AdminAvatar(email, 30, footer));
    auto *address = railLabel(email, MText::bodyS(), kRailBright, footer);
    address->setObjectName(QStringLiteral("adminRailEmail"));
    address->setMinimumWidth(0);
    address->setText(address->fontMetrics().elidedText(email, Qt::ElideRight, 150));
    // The label's text differs from the address only if 150 pixels were too few, and then the
    // tooltip carries it whole.
    if (address->text() != email)
        address->setToolTip(shared::plainToolTip(email));
    line->addWidget(address, 1);
    auto *out = new QToolButton(footer);
    out->setObjectName(QStringLiteral("adminSignOut"));
    out->setIcon(shell::shellIcon(QStringLiteral("signOut")));
    out->setAutoRaise(true);
    out->setToolTip(l10n::currentS().signOut());
    out->setCursor(Qt::PointingHandCursor);
    connect(out, &QToolButton::clicked, this, [signOut] {
        if (signOut)
            signOut();
    });
    line->addWidget(out);
    column->addWidget(footer);
}

void AdminRail::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), kRailBackground);
}

// `data` is moved into m_data, so the counts are taken from the member, not the emptied parameter.
// Members are initialised in the order of their declaration, so m_data has to be declared before
// m_counts.
AdminView::AdminView(AdminPage &page, Json data, QWidget *parent)
    : QWidget(parent), m_page(page), m_data(std::move(data)), m_counts(counts(m_data))
{
    setObjectName(QStringLiteral("adminView"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The view has not been laid out yet, so the page's width stands in for its own; resizeEvent()
    // corrects the choice if they differ. It must be set before build(), which reads it.
    m_narrow = page.width() < kNarrowBelow;
    build();
}

QHash<AdminSection, int> AdminView::counts(const Json &data)
{
    // Only these four sections carry a count. The users' number is a total delivered in the data,
    // not the length of a list, and reads as 0 if any level of it is absent.
    return {{AdminSection::companies, int(adminList(adminField(data, "companies")).size())},
            {AdminSection::users,
             int(adminInt(adminField(adminField(adminField(data, "insights"), "people_counts"), "all")))},
            {AdminSection::stuck, int(adminList(adminField(data, "stuck")).size())},
            {AdminSection::contacts, int(adminList(adminField(data, "contacts")).size())}};
}

void AdminView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only crossing the limit rebuilds, which also drops an open drawer. Other resizes leave the
    // widgets alone, but the drawer is in no layout and has to be fitted by hand.
    const bool narrow = width() < kNarrowBelow;
    if (narrow != m_narrow) {
        m_narrow = narrow;
        build();
    } else if (m_drawer) {
        m_drawer->setGeometry(rect());
    }
}

// Runs at construction and again at each crossing of the width limit. The main column with its
// scroll area is made the first time and kept; the rail, bar and section come anew from
// showSection().
void AdminView::build()
{
    delete m_drawer;
    m_drawer = nullptr;
    delete m_rail;
    m_rail = nullptr;
    if (!m_main) {
        m_main = new QWidget(this);
        m_mainLayout = new QVBoxLayout(m_main);
        m_mainLayout->setContentsMargins(0, 0, 0, 0);
        m_mainLayout->setSpacing(0);
        m_scroll = new shared::ScrollColumn(m_main);
        m_scroll->setObjectName(QStringLiteral("adminScroll"));
        // The stretch stays last and holds the section at the top; showSection() inserts the
        // section ahead of it.
        m_scroll->column()->addStretch(1);
        // Within a screen of the end, a section that reads its list a page at a time reads on; also
        // when a page that came in leaves the end still in view.
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // With a maximum of 2000, a value of 1300 and a viewport 800 high, 700 remain and the
        // section is told. A list shorter than the view has a maximum of 0 and passes as well.
        const auto nearEnd = [this, bar] {
            if (m_section && bar->maximum() - bar->value() <= m_scroll->viewport()->height())
                m_section->nearEnd();
        };
        connect(bar, &QScrollBar::valueChanged, this, nearEnd);
        connect(bar, &QScrollBar::rangeChanged, this, nearEnd);
        m_mainLayout->addWidget(m_scroll, 1);
        m_layout->addWidget(m_main, 1);
    }
    // Outside the block above because the margins depend on the width and change with each
    // crossing.
    m_scroll->column()->setContentsMargins(m_narrow ? 14 : 24, 8, m_narrow ? 14 : 24, 24);
    showSection();
}

void AdminView::openDrawer()
{
    if (m_drawer || !m_narrow)
        return;
    // Created without a parent; AdminDrawer adopts it a few lines down.
    auto *rail = new AdminRail(
        m_page.state().section, m_counts, m_page.email(),
        [this, chosen = choose()](AdminSection s) {
            // This runs inside a click of the rail being closed. It may go on to the next call
            // because closeDrawer() only schedules the deletion.
            closeDrawer();
            chosen(s);
        },
        m_page.m_onSignOut);
    m_drawer = new AdminDrawer(this, rail);
    m_drawer->show();
    // Puts the drawer above the main column, its sibling in this view.
    m_drawer->raise();
}

void AdminView::closeDrawer()
{
    if (!m_drawer)
        return;
    // Closed from one of its own controls: it goes once that control's handling is over.
    m_drawer->hide();
    m_drawer->deleteLater();
    // Cleared at once, so openDrawer() can make a new drawer before the old one is destroyed.
    m_drawer = nullptr;
}

QWidget *AdminView::topBar()
{
    const AdminSectionInfo &info = adminSectionInfo(m_page.state().section);
    auto *bar = new QWidget(m_main);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(m_narrow ? 6 : 24, m_narrow ? 8 : 20, m_narrow ? 6 : 24, 8);
    row->setSpacing(8);
    auto iconButton = [bar](const char *name, const QIcon &icon, const QString &tip) {
        return adminIconButton(name, icon, tip, bar);
    };
    if (m_narrow) {
        QToolButton *menu =
            iconButton("adminMenu", shell::shellIcon(QStringLiteral("menu")), QStringLiteral("Menyja"));
        connect(menu, &QToolButton::clicked, this, &AdminView::openDrawer);
        row->addWidget(menu);
    }
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    QString title = info.label;
    const auto count = m_counts.constFind(info.section);
    // With the rail out of sight the title carries the count, such as " · 4". Unlike the rail's
    // pill, it shows a zero too.
    if (m_narrow && count != m_counts.constEnd())
        title += QStringLiteral(" · %1").arg(*count);
    auto *heading =
        new shared::MLabel(title, m_narrow ? MText::headingS() : MText::headingL(), ColorRole::ink, bar);
    heading->setObjectName(QStringLiteral("adminTitle"));
    titles->addWidget(heading);
    auto *updated = new shared::MLabel(QStringLiteral("Përditësuar ") + adminClock(m_page.now()),
                                       MText::bodyS(), ColorRole::ink3, bar);
    // refreshSection() finds the label by this name, so the two must change together.
    updated->setObjectName(QStringLiteral("adminUpdated"));
    titles->addWidget(updated);
    row->addLayout(titles, 1);
    if (m_narrow) {
        QToolButton *refresh =
            iconButton("adminReload", shared::kitIcon(shared::KitIcon::refresh), QStringLiteral("Rifresko"));
        connect(refresh, &QToolButton::clicked, this, [this] { m_page.reload(); });
        row->addWidget(refresh);
    } else {
        auto *refresh = new shared::MButton(QStringLiteral("Rifresko"), shared::MButtonKind::secondary, bar);
        refresh->setObjectName(QStringLiteral("adminReload"));
        refresh->setIcon(shared::kitIcon(shared::KitIcon::refresh));
        refresh->setButtonHeight(36);
        connect(refresh, &QAbstractButton::clicked, this, [this] { m_page.reload(); });
        row->addWidget(refresh, 0, Qt::AlignTop);
    }
    return bar;
}

// Makes a new view for the section in the page's state. It gets its parent only when showSection()
// puts it into the column.
AdminSectionView *AdminView::section()
{
    const AdminSection chosen = m_page.state().section;
    AdminSectionView *view = nullptr;
    switch (chosen) {
    case AdminSection::overview:
        view = overviewSection(m_page, m_data);
        break;
    case AdminSection::companies:
        view = companiesSection(m_page, m_data);
        break;
    case AdminSection::users:
        // Users, costs and logins get just the "insights" part, which is null if the data has
        // none.
        view = usersSection(m_page, adminField(m_data, "insights"));
        break;
    case AdminSection::stuck:
        view = stuckSection(m_page, m_data);
        break;
    case AdminSection::messages:
        view = messagesSection(m_page, m_data);
        break;
    case AdminSection::contacts:
        view = contactsSection(m_page, m_data);
        break;
    case AdminSection::aiCosts:
        view = aiSection(m_page, adminField(m_data, "insights"));
        break;
    case AdminSection::logins:
        view = loginsSection(m_page, adminField(m_data, "insights"));
        break;
    case AdminSection::social: {
        // The clock callback holds the page, not this view, and asks for the time at each call.
        // The page must therefore outlive the section.
        AdminPage *page = &m_page;
        view = socialSection(std::make_unique<ServiceSocial>(m_page.calls()), [page] { return page->now(); });
        break;
    }
    case AdminSection::market:
        view = leadsSection(std::make_unique<ServiceLeads>(m_page.calls()), AdminPage::websiteUrl());
        break;
    default:
        view = laterSection();
        break;
    }
    // Names the view after the section's id whichever case made it, so each factory has to return
    // a real view.
    view->setObjectName(QStringLiteral("adminSection_") + QLatin1String(adminSectionInfo(chosen).id));
    return view;
}

std::function<void(AdminSection)> AdminView::choose()
{
    // The rail that reports the choice is built anew by it: the page takes it once the tap is over.
    AdminPage *page = &m_page;
    // Captures the page and not `this`, so the queued call still works if this view is gone by
    // then. The page is also the call's context: if it is destroyed first, Qt drops the call.
    return [page](AdminSection section) {
        QMetaObject::invokeMethod(
            page, [page, section] { page->select(section); }, Qt::QueuedConnection);
    };
}

void AdminView::placeRail()
{
    // The old rail goes in both layouts, since a narrow view has none outside the drawer and a
    // wide one needs the new selection marked.
    delete m_rail;
    m_rail = nullptr;
    if (m_narrow)
        return;
    m_rail =
        new AdminRail(m_page.state().section, m_counts, m_page.email(), choose(), m_page.m_onSignOut, this);
    m_rail->setFixedWidth(kRailWidth);
    // Index 0 puts the rail to the left of the main column, which is already in the layout.
    m_layout->insertWidget(0, m_rail);
}

void AdminView::showSection()
{
    placeRail();
    // The top bar is built anew with every section: its time is the time of this build.
    delete m_bar;
    m_bar = topBar();
    // Deleting the old bar took it out of the layout, so the new one goes back to the top, above
    // the scroll area.
    m_mainLayout->insertWidget(0, m_bar);
    // The old section is destroyed before its successor is made, so the two never exist side by
    // side.
    delete m_section;
    m_section = section();
    m_scroll->column()->insertWidget(0, m_section);
}

// Keeps the section's widget and lets it update itself, where showSection() would replace it. The
// rail and its counts stay as they are.
void AdminView::refreshSection()
{
    if (!m_section)
        return;
    m_section->refresh();
    // The time under the title follows every change of the page.
    if (auto *updated = m_bar->findChild<shared::MLabel *>(QStringLiteral("adminUpdated")))
        updated->setText(QStringLiteral("Përditësuar ") + adminClock(m_page.now()));
}

} // namespace mirovel::features::back_office
