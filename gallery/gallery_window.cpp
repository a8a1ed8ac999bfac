/*
 * Lays out a fixed bar with the language and theme switches above a scroll area that holds one
 * card per section. Choosing a language updates StringsScope, whose changed signal runs rebuild(),
 * and that replaces the whole scrolled content. The bar is built once and stays, so the switch
 * that sets off a rebuild is not destroyed by it.
 */
#include "gallery_window.h"

#include "l10n/strings_scope.h"
#include "shared/m_label.h"
#include "shared/m_segmented.h"
#include "shared/overline.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace mirovel::gallery {

using l10n::Lang;
using l10n::S;
using l10n::StringsScope;
using shared::MLabel;
using shared::MSegmented;
using theme::ColorRole;
using theme::MText;
using theme::Theme;

namespace {

/** A panel card on the page background, as screens group their controls. */
class Card : public QWidget
{
public:
    explicit Card(QWidget *parent = nullptr) : QWidget(parent)
    {
        // The colours are read in paintEvent, so a repaint is enough to follow the theme.
        connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const theme::MColors &c = Theme::colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.line, 1));
        p.setBrush(c.panel);
        // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the border
        // whole. On a card 100 wide the path runs from 0.5 to 99.5 and the line fills 0 to 1 and
        // 99 to 100.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

/** The page background behind the cards. */
class Page : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Theme::colors().bg); }
};

} // namespace

GalleryWindow::GalleryWindow(QList<GallerySection> sections, QWidget *parent)
    : QWidget(parent), m_sections(std::move(sections)), m_bar(new Page(this)), m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("gallery"));
    auto *barRow = new QHBoxLayout(m_bar);
    barRow->setContentsMargins(32, 16, 32, 16);
    barRow->setSpacing(12);
    auto *title = new MLabel(QStringLiteral("Mirovel UI kit"), MText::headingM(), ColorRole::ink, m_bar);
    barRow->addWidget(title);
    barRow->addStretch(1);

    QList<MSegmented::Item> langs;
    for (Lang lang : {Lang::sq, Lang::en, Lang::sr})
        langs.append({lang.code(), lang.label()});
    auto *language = new MSegmented(langs, StringsScope::instance().s().lang().code(), m_bar);
    language->setObjectName(QStringLiteral("galleryLanguage"));
    language->setFixedWidth(240);
    // The switch gets its new value first, because setS leads to a full rebuild before this
    // handler returns.
    connect(language, &MSegmented::changed, this, [language](const QVariant &code) {
        language->setValue(code);
        StringsScope::instance().setS(S(Lang::fromCode(code.toString())));
    });
    auto *theme = new MSegmented({{false, QStringLiteral("Light")}, {true, QStringLiteral("Dark")}},
                                 Theme::instance().isDark(), m_bar);
    theme->setObjectName(QStringLiteral("galleryTheme"));
    theme->setFixedWidth(160);
    connect(theme, &MSegmented::changed, this, [theme](const QVariant &dark) {
        theme->setValue(dark);
        Theme::instance().setDark(dark.toBool());
    });
    barRow->addWidget(language);
    barRow->addWidget(theme);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(m_scroll, 1);

    // Later language changes arrive by signal, but the first content has to be built by a direct
    // call.
    connect(&StringsScope::instance(), &StringsScope::changed, this, &GalleryWindow::rebuild);
    rebuild();
}

// Builds the new content completely before the old one is removed. Each section's functions are
// called again, so they must return a new widget every time and never one they keep.
void GalleryWindow::rebuild()
{
    auto *content = new Page();
    content->setObjectName(QStringLiteral("galleryContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(32, 8, 32, 32);
    column->setSpacing(8);
    for (const GallerySection &section : m_sections) {
        column->addSpacing(12);
        column->addWidget(new shared::Overline(section.title(), content));
        auto *card = new Card(content);
        auto *inner = new QVBoxLayout(card);
        inner->setContentsMargins(20, 20, 20, 20);
        // Adding the widget to the layout makes the card its parent, and so it is deleted along
        // with the content.
        inner->addWidget(section.build());
        column->addWidget(card);
    }
    column->addStretch(1);
    // takeWidget hands over ownership, so the old content is deleted here; on the first run it
    // returns null, which delete accepts. Pointers taken from content() earlier are invalid from
    // here on.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(content);
    m_content = content;
}

} // namespace mirovel::gallery
