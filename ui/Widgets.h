#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QToolButton>
#include <QWidget>

#include <cstdint>

class QImage;
class QTimer;
class QLineEdit;
class QTableView;

// During a run the screen shows at most this often; passes go on between.
constexpr int ScreenFrameMs = 16;

// Places a window in the middle of its screen, frame included, also when
// the frame becomes known only after the window is first shown.
void CenterOnScreen(QWidget* window);

// A table view that behaves like a string grid: read-only cells of fixed
// size whose text starts at the left and is cut at the cell's edge, and a
// header row and slot-number column that are never selected or bolded.
void SetUpStringGrid(QTableView* grid, int columnWidth, int rowHeight);

// Shows a value in a field from its first character, as a user reads it;
// a field scrolled to its end makes 0.333 read like 333.
void ShowFieldText(QLineEdit* field, const QString& text);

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
    TTimeLabel(const QString& text, QWidget* parent);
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
