#pragma once

#include "theme/colors.h"
#include "theme/text_styles.h"

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QString>

namespace mirovel::theme {

/** The colour scheme the standard controls read, derived from one MColors set. */
struct ColorScheme
{
    bool dark = false;
    QColor primary, onPrimary;
    QColor secondary, onSecondary;
    QColor error, onError;
    QColor surface, onSurface;
    QColor surfaceContainerHighest;
    QColor outline, outlineVariant;
};

/** Everything the application needs to look like one colour set: the palette
 *  and style sheet of Qt's standard controls, the default font, and the set. */
struct ThemeData
{
    const MColors *colors = nullptr; // one of lightPalette() / darkPalette()
    ColorScheme scheme;
    QPalette palette;
    QFont font;
    QString styleSheet;
    QColor highlight; // sunken at 60 %: pressed rows and items
    QColor hover;     // sunken at 70 %: items under the pointer
    QColor tooltipFill;
    QColor tooltipText;
    int tooltipDelayMs = 400;
};

/** Theme data for one colour set; pure, applies nothing. */
ThemeData buildTheme(const MColors &colors);

/** The current theme of the application: one colour set, applied to Qt and
 *  announced with `changed` so the kit's widgets repaint. Pages read colours
 *  through it and never hard-code them. */
class Theme : public QObject
{
    Q_OBJECT
public:
    static Theme &instance();
    /** The colour set of the current theme. */
    static const MColors &colors();

    bool isDark() const { return m_data.colors->dark; }
    const ThemeData &data() const { return m_data; }

    /** Switches to the dark or the light set, applies it to the application
     *  and emits `changed`; no signal when the set stays the same. */
    void setDark(bool dark);

    /** Registers the Geist faces from the resources; safe to call again.
     *  Returns false when a face could not be loaded (text then falls back to
     *  the system's sans-serif face). */
    static bool loadFonts();

signals:
    void changed();

private:
    Theme();
    void apply();

    ThemeData m_data;
};

} // namespace mirovel::theme
