#pragma once

#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace mirovel::shared {
class MLabel;
}

namespace mirovel::features::auth {

/** The plain frame of the sign-in and company set-up forms: the form in a column at most 400 px
 *  wide, centred in the window on the theme's background, scrolling when the window is short. */
class AuthFrame : public QWidget
{
    Q_OBJECT
public:
    explicit AuthFrame(QWidget *parent = nullptr);

    /** The column the form's rows go into, top to bottom. */
    QVBoxLayout *column() const { return m_column; }
    QWidget *form() const { return m_form; }

private:
    QWidget *m_form;
    QVBoxLayout *m_column;
};

/** One labelled text input of an auth form: the label over the input, 4 px apart. */
struct LabelledInput
{
    QWidget *box;
    shared::MLabel *label;
    QLineEdit *input;
};

LabelledInput labelledInput(const QString &objectName, QWidget *parent);

} // namespace mirovel::features::auth
