#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>

class QImage;

// Places a window in the middle of its screen, frame included.
void CenterOnScreen(QWidget* window);

// Makes the program's pictures and help page reachable: they are compiled
// into this static library, whose users keep them only when asked for.
void UseProgramResources();

// The view area: shows the picture that the drawing routines made and
// reports mouse presses over it and releases in its own (the view area's)
// coordinates: left releases from anywhere, the others only over it.
class TViewArea : public QWidget {
    Q_OBJECT
public:
    TViewArea(const QImage& picture, QWidget* parent);

signals:
    void MousePressed(Qt::MouseButton button, int x, int y);
    void MouseReleased(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const QImage& Picture;
};

// A filled circle, the run lamp.
class TShape : public QWidget {
    Q_OBJECT
public:
    TShape(const QColor& brush, QWidget* parent);
    QColor BrushColor() const { return Brush; }
    void SetBrushColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor Brush;
};

// A label that reports double-clicks.
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void DoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
