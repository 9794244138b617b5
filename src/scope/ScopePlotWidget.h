#pragma once

#include "ScopeSetup.h"

#include <qcustomplot.h>

// The oscilloscope's drawing area: one curve per channel, each on a value
// axis of its own, a faint reference curve under each, a shared time axis,
// two vertical cursors (X1, X2) and two horizontal ones (Y1, Y2).
//
// Keys are in the time axis's unit (set with setTimeAxis) or sample numbers.
// Value axes are fitted as data arrive: a channel's range is kept as its
// running minimum and maximum, so appending a point costs O(1), never a pass
// over the curve. The mouse drags cursors; elsewhere it pans the time axis,
// the wheel zooms it, a double click shows the whole recording again.
class ScopePlotWidget : public QCustomPlot
{
    Q_OBJECT
public:
    enum Cursor { X1, X2, Y1, Y2 };

    explicit ScopePlotWidget(QWidget *parent = nullptr);

    // Time axis label and how many keys the view shows while samples come in
    // (0: the whole recording).
    void setTimeAxis(const QString &label, double scrollWidth);
    void setChannelColor(int channel, const QColor &color);
    void setChannelVisible(int channel, bool visible);
    bool isChannelVisible(int channel) const;
    void setChannelLabel(int channel, const QString &label);

    // Replaces a channel's curve; fits its value axis once.
    void setChannelData(int channel, const QVector<double> &keys, const QVector<double> &values);
    // One more point at the end of a channel's curve.
    void appendPoint(int channel, double key, double value);
    void setReferenceData(int channel, const QVector<double> &keys, const QVector<double> &values);
    void clearReference();
    bool hasReference() const;
    void clearData();
    // The time axis shows every key of the curves.
    void showAll();
    // Value axis of a channel fitted to its curve again.
    void fitChannel(int channel);
    // Value axis by scale (units per division, five divisions) and offset
    // (the value at the centre).
    void setChannelScale(int channel, double perDivision, double centre);
    QCPRange channelRange(int channel) const;
    QCPAxis *channelAxis(int channel) const { return m_axes[channel]; }
    QCPGraph *channelGraph(int channel) const { return m_graphs[channel]; }

    void setCursorVisible(Cursor cursor, bool visible);
    bool isCursorVisible(Cursor cursor) const;
    // X cursors: the key; Y cursors: the fraction of the plot height (0 at the bottom).
    double cursorPosition(Cursor cursor) const;
    void setCursorPosition(Cursor cursor, double position);
    // A Y cursor's position on a channel's value axis.
    double cursorValue(Cursor cursor, int channel) const;

    void queueReplot() { replot(QCustomPlot::rpQueuedReplot); }

signals:
    void sigCursorsChanged();
    void sigViewChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    struct Extent
    {
        bool valid = false;
        double min = 0, max = 0;
        void add(double v);
    };
    void choosePenWidths();
    void fitAxis(int channel);
    void placeCursor(Cursor cursor);
    int cursorAt(const QPoint &pos) const;
    void keepKeyInView(double key);

    QCPAxis *m_axes[kScopeChannels] = {};
    QCPGraph *m_graphs[kScopeChannels] = {};
    QCPGraph *m_references[kScopeChannels] = {};
    Extent m_extent[kScopeChannels];
    QCPItemStraightLine *m_cursors[4] = {};
    double m_cursorPos[4] = {0, 0, 0.75, 0.25};
    bool m_cursorShown[4] = {false, false, false, false};
    bool m_cursorPlaced[4] = {false, false, true, true}; // X cursors start where the view is
    int m_dragging = -1;
    double m_scrollWidth = 0;
    double m_lastKey = 0;
};
