#include "theme/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QProxyStyle>
#include <QStyleFactory>

// Q_INIT_RESOURCE must be used outside any namespace; the fonts resource is
// compiled into this static library and would otherwise be dropped by the linker.
static void initFontResources()
{
    Q_INIT_RESOURCE(fonts);
}

static void initKitResources()
{
    Q_INIT_RESOURCE(kit);
}

namespace mirovel::theme {

namespace {

/** Fusion with the theme's timing: tooltips wait before showing. */
class MirovelStyle : public QProxyStyle
{
public:
    explicit MirovelStyle(int tooltipDelayMs)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_tooltipDelayMs(tooltipDelayMs)
    {}

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return m_tooltipDelayMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    int m_tooltipDelayMs;
};

QString css(const QColor &c)
{
    return c.alpha() == 255
               ? c.name(QColor::HexRgb)
               : QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QString cssFont(const MTextStyle &s)
{
    return QStringLiteral("font-family: \"%1\"; font-size: %2px; font-weight: %3;")
        .arg(s.family())
        .arg(s.size)
        .arg(s.weightClass);
}

QPalette makePalette(const MColors &c)
{
    QPalette p;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? c.ink3 : c.ink;
        p.setColor(group, QPalette::Window, c.bg);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, disabled ? c.sunken : c.surface);
        p.setColor(group, QPalette::AlternateBase, c.panel);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, c.ink3);
        p.setColor(group, QPalette::Button, disabled ? c.sunken : c.surface);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, c.onPrimary);
        p.setColor(group, QPalette::Highlight, c.accentSoft);
        p.setColor(group, QPalette::HighlightedText, c.ink);
        p.setColor(group, QPalette::Link, c.accentInk);
        p.setColor(group, QPalette::LinkVisited, c.accentInk);
        p.setColor(group, QPalette::ToolTipBase, c.dark ? c.surface : c.ink);
        p.setColor(group, QPalette::ToolTipText, c.dark ? c.ink : c.bg);
        p.setColor(group, QPalette::Light, c.surface);
        p.setColor(group, QPalette::Midlight, c.line);
        p.setColor(group, QPalette::Mid, c.line);
        p.setColor(group, QPalette::Dark, c.lineStrong);
        p.setColor(group, QPalette::Shadow, c.lineStrong);
    }
    return p;
}

QString makeStyleSheet(const MColors &c, const ThemeData &t)
{
    // Only Qt's standard controls are styled here; the kit's own widgets paint
    // themselves from the colour set.
    QString s;
    s += QStringLiteral(
             "QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox, QComboBox, QDateEdit {"
             " background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
             " padding: 10px 12px; selection-background-color: %4; selection-color: %2; %5 }"
             "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus,"
             " QComboBox:focus, QDateEdit:focus { border: 2px solid %6; padding: 9px 11px; }"
             "QLineEdit[error=\"true\"], QTextEdit[error=\"true\"], QPlainTextEdit[error=\"true\"] {"
             " border: 1px solid %7; }"
             "QLineEdit[error=\"true\"]:focus, QTextEdit[error=\"true\"]:focus,"
             " QPlainTextEdit[error=\"true\"]:focus { border: 2px solid %7; padding: 9px 11px; }"
             "QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled { color: %8; }"
             // A text that can no longer change (its field says so by the property) and a choice
             // that cannot be made sit sunken, as the number fields do when read-only.
             "QPlainTextEdit[shownReadOnly=\"true\"], QComboBox:disabled {"
             " background: %12; border: 1px solid %9; }"
             // A dropdown's list opens under the box as a plain list as tall as its entries (up to the
             // screen): the list laid over the box scrolls it to centre the current entry and then
             // shows a scroll arrow that hides part of the last entry even when all would fit.
             "QComboBox { combobox-popup: 0; }"
             "QComboBox::drop-down { border: none; width: 24px; }"
             "QComboBox::down-arrow { image: url(:/kit/chevron-%11.svg); width: 12px; height: 12px; }"
             "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %9;"
             " selection-background-color: %10; selection-color: %2; outline: 0; }"
             "QComboBox QAbstractItemView::item { padding: 5px 10px; }")
             .arg(css(c.surface), css(c.ink), css(c.lineStrong), css(c.accentSoft), cssFont(MText::body()),
                  css(c.accent), css(c.danger), css(c.ink3), css(c.line))
             .arg(css(t.hover), c.dark ? QStringLiteral("dark") : QStringLiteral("light"), css(c.sunken));
    s += QStringLiteral("QToolTip { background: %1; color: %2; border: none; border-radius: 4px;"
                        " padding: 4px 8px; %3 }")
             .arg(css(t.tooltipFill), css(t.tooltipText), cssFont(MText::label()));
    s += QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
                        "QScrollBar:horizontal { background: transparent; height: 6px; margin: 0; }"
                        "QScrollBar::handle { background: %1; border-radius: 3px; }"
                        "QScrollBar::handle:vertical { min-height: 24px; }"
                        "QScrollBar::handle:horizontal { min-width: 24px; }"
                        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
                        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
             .arg(css(c.lineStrong));
    s += QStringLiteral("QDialog { background: %1; color: %2; }").arg(css(c.surface), css(c.ink));
    s += QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
                        " padding: 4px; %4 }"
                        "QMenu::item { padding: 7px 14px; border-radius: 6px; }"
                        "QMenu::item:selected { background: %5; }"
                        "QMenu::separator { height: 1px; background: %3; margin: 4px 0; }")
             .arg(css(c.surface), css(c.ink), css(c.line), cssFont(MText::body()), css(t.hover));
    s += QStringLiteral("QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] { color: %1;"
                        " background: %1; border: none; max-height: 1px; }")
             .arg(css(c.line));
    return s;
}

} // namespace

ThemeData buildTheme(const MColors &colors)
{
    ThemeData t;
    t.colors = &colors;

    ColorScheme &cs = t.scheme;
    cs.dark = colors.dark;
    cs.primary = colors.primary;
    cs.onPrimary = colors.onPrimary;
    cs.secondary = colors.accentSolid;
    cs.onSecondary = colors.onAccent;
    cs.error = colors.danger;
    cs.onError = colors.dark ? colors.bg : QColor(Qt::white);
    cs.surface = colors.surface;
    cs.onSurface = colors.ink;
    cs.surfaceContainerHighest = colors.sunken;
    cs.outline = colors.lineStrong;
    cs.outlineVariant = colors.line;

    t.highlight = withOpacity(colors.sunken, 0.6);
    t.hover = withOpacity(colors.sunken, 0.7);
    // The light set's tooltip is the inverse of the page; the dark set's is a raised surface.
    t.tooltipFill = colors.dark ? colors.surface : colors.ink;
    t.tooltipText = colors.dark ? colors.ink : colors.bg;

    t.palette = makePalette(colors);
    t.font = MText::body().font();
    t.styleSheet = makeStyleSheet(colors, t);
    return t;
}

Theme &Theme::instance()
{
    static Theme *theme = new Theme(); // lives for the whole run, like the application
    return *theme;
}

const MColors &Theme::colors()
{
    return *instance().m_data.colors;
}

Theme::Theme()
{
    loadFonts();
    m_data = buildTheme(lightPalette());
    apply();
}

void Theme::setDark(bool dark)
{
    if (dark == isDark())
        return;
    m_data = buildTheme(dark ? darkPalette() : lightPalette());
    apply();
    emit changed();
}

void Theme::apply()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return; // no widgets to style (a non-GUI program reading colours only)
    // The style sheet's drop-down arrow lives in this static library's resources.
    static const bool kitResources = (initKitResources(), true);
    (void)kitResources;
    if (!dynamic_cast<MirovelStyle *>(QApplication::style()))
        QApplication::setStyle(new MirovelStyle(m_data.tooltipDelayMs));
    QApplication::setPalette(m_data.palette);
    QApplication::setFont(m_data.font);
    app->setStyleSheet(m_data.styleSheet);
}

bool Theme::loadFonts()
{
    // The font database needs the application; before it exists nothing is
    // loaded and a later call tries again.
    static bool attempted = false;
    static bool loaded = false;
    if (attempted || !QGuiApplication::instance())
        return loaded;
    attempted = true;
    initFontResources();
    loaded = true;
    for (const char *file :
         {"Geist-Regular", "Geist-Medium", "Geist-SemiBold", "Geist-Bold", "GeistMono-Regular",
          "GeistMono-Medium", "GeistMono-SemiBold", "GeistMono-Bold"}) {
        const QString path = QStringLiteral(":/fonts/%1.ttf").arg(QLatin1String(file));
        if (QFontDatabase::addApplicationFont(path) < 0) {
            qWarning("Font %s could not be loaded", qPrintable(path));
            loaded = false;
        }
    }
    return loaded;
}

} // namespace mirovel::theme
