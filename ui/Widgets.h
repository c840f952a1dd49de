#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QToolButton>
#include <QWidget>

#include <cstdint>

class QImage;
class QTimer;

// During a run the screen shows at most this often; passes go on between.
constexpr int ScreenFrameMs = 16;

// A panel with a lowered outer and a raised inner bevel.
class TBevelPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The view area: shows the picture that the drawing routines made and
// reports mouse presses over it and releases in its own (the view area's)
// coordinates: left releases from anywhere, the others only over it.
class TViewArea : public QWidget {
    Q_OBJECT
public:
    explicit TViewArea(QWidget* parent = nullptr);
    // The picture lives with its owner; the area only shows it.
    void SetPicture(const QImage* picture);

signals:
    void MousePressed(Qt::MouseButton button, int x, int y);
    void MouseReleased(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const QImage* Picture = nullptr;
};

// A filled circle, the run lamp.
class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget* parent = nullptr);
    QColor BrushColor() const { return Brush; }
    void SetBrushColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor Brush = Qt::white;
};

// A speed button whose caption is wrapped and drawn smaller where it does
// not fit the button's face at its own font, so "Yes Null" stays readable
// on a 25-pixel button that was designed for "0".
class TCaptionButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
    // The caption's colour while the button is enabled; a disabled button
    // draws it as the style draws disabled text.
    void SetCaptionColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The pass counter's label. A run writes its text after every pass, many
// thousand times a second: a new text costs no layout, the label's size
// being fixed, and the label repaints no more often than the screen shows.
class TTimeLabel : public QWidget {
    Q_OBJECT
public:
    explicit TTimeLabel(QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);
    // The text becomes the count in decimal, written only when shown.
    void SetCount(std::int64_t count);

signals:
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Changed();
    void Repaint();

    QString Text;
    std::int64_t Count = 0;
    bool ShowsCount = false;
    QElapsedTimer Clock;
    QTimer* Pending = nullptr;
};
