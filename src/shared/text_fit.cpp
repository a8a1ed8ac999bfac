#include "shared/text_fit.h"

#include "shared/dropdown.h"
#include "shared/m_button.h"
#include "shared/m_label.h"
#include "shared/m_segmented.h"
#include "shared/m_table.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QTextDocument>

namespace mirovel::shared {

namespace {

/** Shown: visible itself and in every ancestor up to `root`, and not shrunk to nothing. */
bool shown(const QWidget *widget, const QWidget *root)
{
    return widget->isVisibleTo(root) && widget->width() > 0 && widget->height() > 0;
}

/** A pixel of slack for the rounding between text advances and whole-pixel boxes. */
constexpr qreal kSlack = 1.0;

} // namespace

QStringList cutTexts(const QWidget *root, bool segments)
{
    QStringList cut;
    if (!root)
        return cut;
    for (const MTable *table : root->findChildren<MTable *>())
        if (shown(table, root))
            for (const QString &header : table->cutHeaders())
                cut << QStringLiteral("table header: ") + header;
    for (const MButton *button : root->findChildren<MButton *>())
        if (shown(button, root) && button->isTextCut())
            cut << QStringLiteral("button: ") + button->text();
    if (segments)
        for (const MSegmented *segmented : root->findChildren<MSegmented *>())
            if (shown(segmented, root))
                for (const QString &label : segmented->cutLabels())
                    cut << QStringLiteral("segment: ") + label;
    for (const QComboBox *combo : root->findChildren<QComboBox *>())
        if (shown(combo, root) && dropdownClipsEntry(combo))
            cut << QStringLiteral("dropdown: ") + combo->currentText();
    for (const MLabel *label : root->findChildren<MLabel *>()) {
        // An elided label cuts a typed text on purpose and shows it whole in its tooltip.
        if (!shown(label, root) || label->text().isEmpty() || (label->isElided() && !label->wordWrap()) ||
            label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            continue;
        const QRect box = label->contentsRect();
        if (label->wordWrap()) {
            // Laid out at its width, the text needs this height; less is cut at the bottom.
            if (label->heightForWidth(label->width()) > label->height() + kSlack)
                cut << QStringLiteral("wrapped text: ") + label->text();
        } else {
            const QFontMetricsF metrics(label->font());
            qreal widest = 0;
            for (const QString &line : label->text().split(QLatin1Char('\n')))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            if (widest > box.width() + kSlack)
                cut << QStringLiteral("text: ") + label->text();
        }
    }
    return cut;
}

} // namespace mirovel::shared
