#pragma once

#include <QWidget>

namespace mirovel::shared {

/** A key-hint chip such as "N" or "Ctrl K"; a hint only, it binds no key. */
class Kbd : public QWidget
{
    Q_OBJECT
public:
    explicit Kbd(const QString &text, bool inverted = false, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool isInverted() const { return m_inverted; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_inverted;
};

} // namespace mirovel::shared
