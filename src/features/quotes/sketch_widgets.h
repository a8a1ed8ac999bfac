#pragma once

#include "shared/hover_button.h"

#include <QIcon>
#include <QWidget>

namespace mirovel::shared {
class MButton;
class MLabel;
class Spinner;
} // namespace mirovel::shared

namespace mirovel::features::quotes {

/** A small round icon button with a tooltip (delete, remove, split) for the sketch page's cards
 *  and the glass sheet's rows. */
class SketchIconButton : public shared::HoverButton
{
    Q_OBJECT
public:
    SketchIconButton(const QIcon &icon, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

/** A centred message of the readings: a spinner while busy, the text, and an action below when one
 *  is given. Object names: <name>Text, <name>Action. */
class ReadingMessage : public QWidget
{
    Q_OBJECT
public:
    ReadingMessage(const QString &name, QWidget *parent = nullptr);
    /** Shows the text, with the spinner when `busy`, and the action when `action` is not empty. */
    void show(const QString &text, bool busy, const QString &action = {});
    shared::MButton *action() const { return m_action; }

private:
    shared::Spinner *m_spinner;
    shared::MLabel *m_text;
    shared::MButton *m_action;
};

/** The icons of the sketch page: a cross, a split. */
QIcon crossIcon();
QIcon splitIcon();

} // namespace mirovel::features::quotes
