/*
 * Draws up to four channels over one shared x axis on a QCustomPlot. Each channel has its own left
 * value axis, a solid graph for its data and a faint dashed graph for a reference. The data extent
 * of each channel is tracked, so its axis refits with a 10% margin as data arrive, and the x axis
 * scrolls along when a scroll width is set. Straight-line cursors are dragged with the mouse:
 * those up to X2 are vertical at data keys, the rest horizontal at fractions of the plot's height.
 * Left presses on a cursor are taken before QCustomPlot's range dragging.
 */
#include "ScopePlotWidget.h"

#include <algorithm>
#include <cmath>

namespace {
const QColor kBackground(50, 50, 50);
const QColor kAxisColor(200, 200, 200);
const QColor kCursorColor(0, 255, 0);
// A press within this many pixels of a shown cursor grabs it.
constexpr int kGrabPixels = 5;

void styleAxis(QCPAxis *axis)
{
    axis->setBasePen(QPen(kAxisColor));
    axis->setTickPen(QPen(kAxisColor));
    axis->setSubTickPen(QPen(kAxisColor));
    axis->setTickLabelColor(kAxisColor);
    axis->setLabelColor(kAxisColor);
    axis->grid()->setPen(QPen(QColor(90, 90, 90), 0, Qt::DotLine));
    axis->grid()->setZeroLinePen(QPen(QColor(120, 120, 120)));
}
} // namespace

void ScopePlotWidget::Extent::add(double v)
{
    // Non-finite values are ignored so they cannot stretch an axis; the first finite value sets
    // both min and max.
    if (!std::isfinite(v))
        return;
    if (!valid) {
        min = max = v;
        valid = true;
        return;
    }
    min = std::min(min, v);
    max = std::max(max, v);
}

ScopePlotWidget::ScopePlotWidget(QWidget *parent) : QCustomPlot(parent)
{
    setBackground(kBackground);
    axisRect()->setBackground(kBackground);
    styleAxis(xAxis);
    xAxis->setLabel(tr("Samples"));
    xAxis->setRange(0, 500);
    yAxis->setVisible(true);
    // Channel 0 uses the plot's own left axis; each other channel gets an extra left axis.
    m_axes[0] = yAxis;
    for (int c = 1; c < kScopeChannels; ++c)
        m_axes[c] = axisRect()->addAxis(QCPAxis::atLeft);
    const QColor defaults[kScopeChannels] = {QColor("#ff0000"), QColor("#ffb45b"), QColor("#c79579"), QColor("#af92fb")};
    for (int c = 0; c < kScopeChannels; ++c) {
        QCPAxis *axis = m_axes[c];
        styleAxis(axis);
        axis->setObjectName(QStringLiteral("yAxis%1").arg(c + 1));
        // A tiny range around zero holds the axis until data arrive.
        axis->setRange(-0.0001, 0.0001);
        // Only channel 0 draws a grid, so the four axes do not stack their grid lines.
        axis->grid()->setVisible(c == 0);
        // The reference graph is added before the live one, so the live curve is drawn over it.
        m_references[c] = addGraph(xAxis, axis);
        m_graphs[c] = addGraph(xAxis, axis);
        m_references[c]->setAdaptiveSampling(true);
        m_graphs[c]->setAdaptiveSampling(true);
        m_graphs[c]->setAntialiased(false);
        m_references[c]->setAntialiased(false);
        setChannelColor(c, defaults[c]);
    }
    for (int i = 0; i < 4; ++i) {
        auto *line = new QCPItemStraightLine(this);
        line->setLayer(QStringLiteral("overlay"));
        line->setPen(QPen(kCursorColor, 1));
        line->setSelectable(false);
        line->setVisible(false);
        // Vertical cursors use plot coordinates and follow the data. Horizontal ones use axis-rect
        // ratios and stay put when a value axis is rescaled.
        if (i <= X2) {
            line->point1->setAxes(xAxis, yAxis);
            line->point2->setAxes(xAxis, yAxis);
        } else {
            line->point1->setType(QCPItemPosition::ptAxisRectRatio);
            line->point2->setType(QCPItemPosition::ptAxisRectRatio);
        }
        m_cursors[i] = line;
    }
    // Dragging and wheel zoom act on the x axis only, each wheel step scaling the range by 0.8.
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    axisRect()->setRangeDrag(Qt::Horizontal);
    axisRect()->setRangeZoom(Qt::Horizontal);
    axisRect()->setRangeDragAxes(xAxis, nullptr);
    axisRect()->setRangeZoomAxes(xAxis, nullptr);
    axisRect()->setRangeZoomFactor(0.8);
    // Every x range change (drag, zoom, scrolling, showAll) is reported as sigViewChanged.
    connect(xAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), this, [this] { emit sigViewChanged(); });
    setNoAntialiasingOnDrag(true);
    connect(this, &QCustomPlot::beforeReplot, this, &ScopePlotWidget::choosePenWidths);
}

// A wide pen is stroked as a polygon, which costs a hundred times a thin
// line when a curve zigzags at every pixel: curves denser than the plot's
// pixels are drawn one pixel wide, where the width would not show anyway.
void ScopePlotWidget::choosePenWidths()
{
    const QCPRange view = xAxis->range();
    const int pixels = std::max(1, axisRect()->width());
    for (QCPGraph *g : m_graphs) {
        const auto data = g->data();
        // Counts the points inside the view; e.g. 3000 points in a 1000-pixel rect is more than
        // 500, so the pen is 1 px, while 400 points gives 2 px.
        const int shown = static_cast<int>(data->findEnd(view.upper) - data->findBegin(view.lower));
        QPen pen = g->pen();
        const double width = shown > pixels / 2 ? 1.0 : 2.0;
        // The pen is replaced only when its width changes.
        if (pen.widthF() != width) {
            pen.setWidthF(width);
            g->setPen(pen);
        }
    }
}

void ScopePlotWidget::setTimeAxis(const QString &label, double scrollWidth)
{
    xAxis->setLabel(label);
    // A width of 0 or less turns off scrolling in keepKeyInView and clearData.
    m_scrollWidth = scrollWidth;
}

void ScopePlotWidget::setChannelColor(int channel, const QColor &color)
{
    // Data curves start 2 px wide; choosePenWidths may thin them before each replot.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    m_graphs[channel]->setPen(pen);
    QColor faint = color;
    faint.setAlpha(90);
    m_references[channel]->setPen(QPen(faint, 1.0, Qt::DashLine));
    m_axes[channel]->setTickLabelColor(color);
    m_axes[channel]->setLabelColor(color);
    m_axes[channel]->setBasePen(QPen(color));
    queueReplot();
}

void ScopePlotWidget::setChannelVisible(int channel, bool visible)
{
    // An unchanged visibility returns early and queues no replot.
    if (m_graphs[channel]->visible() == visible)
        return;
    m_graphs[channel]->setVisible(visible);
    m_references[channel]->setVisible(visible);
    m_axes[channel]->setVisible(visible);
    queueReplot();
}

bool ScopePlotWidget::isChannelVisible(int channel) const
{
    return m_graphs[channel]->visible();
}

void ScopePlotWidget::setChannelLabel(int channel, const QString &label)
{
    m_axes[channel]->setLabel(label);
}

void ScopePlotWidget::setChannelData(int channel, const QVector<double> &keys, const QVector<double> &values)
{
    // The true flag declares keys already ascending; showAll and choosePenWidths rely on sorted
    // keys.
    m_graphs[channel]->setData(keys, values, true);
    Extent e;
    if (!values.isEmpty()) {
        const auto mm = std::minmax_element(values.begin(), values.end());
        e.add(*mm.first);
        e.add(*mm.second);
    }
    m_extent[channel] = e;
    if (!keys.isEmpty())
        m_lastKey = std::max(m_lastKey, keys.last());
    fitAxis(channel);
    queueReplot();
}

void ScopePlotWidget::appendPoint(int channel, double key, double value)
{
    m_graphs[channel]->addData(key, value);
    const Extent before = m_extent[channel];
    m_extent[channel].add(value);
    // The axis is refitted only when the new value widened the extent.
    if (!before.valid || m_extent[channel].min != before.min || m_extent[channel].max != before.max)
        fitAxis(channel);
    m_lastKey = std::max(m_lastKey, key);
    keepKeyInView(key);
}

void ScopePlotWidget::keepKeyInView(double key)
{
    // Scrolls only when a width is set and the key passes the right edge; e.g. width 500, view
    // 0..600, key 620 gives a view of 120..620.
    if (m_scrollWidth <= 0 || key <= xAxis->range().upper)
        return;
    xAxis->setRange(key - m_scrollWidth, key);
}

void ScopePlotWidget::setReferenceData(int channel, const QVector<double> &keys, const QVector<double> &values)
{
    m_references[channel]->setData(keys, values, true);
    queueReplot();
}

void ScopePlotWidget::clearReference()
{
    for (QCPGraph *g : m_references)
        g->data()->clear();
    queueReplot();
}

bool ScopePlotWidget::hasReference() const
{
    return std::any_of(std::begin(m_references), std::end(m_references), [](QCPGraph *g) { return !g->data()->isEmpty(); });
}

void ScopePlotWidget::clearData()
{
    for (int c = 0; c < kScopeChannels; ++c) {
        m_graphs[c]->data()->clear();
        m_extent[c] = Extent();
        m_axes[c]->setRange(-0.0001, 0.0001);
    }
    m_lastKey = 0;
    // The x axis returns to 0..scroll width, or 0..1 without one.
    xAxis->setRange(0, m_scrollWidth > 0 ? m_scrollWidth : 1);
    queueReplot();
}

void ScopePlotWidget::showAll()
{
    double lower = 0, upper = 0;
    bool found = false;
    for (int c = 0; c < kScopeChannels; ++c) {
        for (QCPGraph *g : {m_graphs[c], m_references[c]}) {
            if (g->data()->isEmpty())
                continue;
            // Data are sorted by key, so the first and last entries hold each graph's smallest and
            // largest key.
            const double first = g->data()->constBegin()->key, last = (g->data()->constEnd() - 1)->key;
            lower = found ? std::min(lower, first) : first;
            upper = found ? std::max(upper, last) : last;
            found = true;
        }
    }
    if (!found)
        return;
    // One point, or all points at one key, still gets a range 1 wide, e.g. a single key 5 shows
    // 5..6.
    if (upper <= lower)
        upper = lower + 1;
    xAxis->setRange(lower, upper);
    queueReplot();
}

void ScopePlotWidget::fitAxis(int channel)
{
    const Extent &e = m_extent[channel];
    if (!e.valid)
        return;
    const double span = e.max - e.min;
    // E.g. extent 2..12 gives margin 1 and range 1..13. A flat 50 gives margin 5 (45..55), and a
    // flat 0 gives margin 0.0001.
    const double margin = span > 0 ? 0.1 * span : std::max(0.0001, std::abs(e.max) * 0.1);
    m_axes[channel]->setRange(e.min - margin, e.max + margin);
}

void ScopePlotWidget::fitChannel(int channel)
{
    fitAxis(channel);
    queueReplot();
}

void ScopePlotWidget::setChannelScale(int channel, double perDivision, double centre)
{
    // A non-positive or NaN scale, or a non-finite centre, is ignored.
    if (!(perDivision > 0) || !std::isfinite(centre))
        return;
    // The range spans five divisions around the centre; e.g. 2 per division around 0 gives -5..5.
    m_axes[channel]->setRange(centre - 2.5 * perDivision, centre + 2.5 * perDivision);
    queueReplot();
}

QCPRange ScopePlotWidget::channelRange(int channel) const
{
    return m_axes[channel]->range();
}

void ScopePlotWidget::placeCursor(Cursor cursor)
{
    QCPItemStraightLine *line = m_cursors[cursor];
    const double p = m_cursorPos[cursor];
    if (cursor <= X2) {
        line->point1->setCoords(p, 0);
        line->point2->setCoords(p, 1);
    } else {
        // Ratio 0 is the top of the rect, so the fraction is taken as 1 - p to measure from the
        // bottom.
        line->point1->setCoords(0, 1 - p);
        line->point2->setCoords(1, 1 - p);
    }
}

void ScopePlotWidget::setCursorVisible(Cursor cursor, bool visible)
{
    if (visible) {
        // Back where it was when that is in view, else at its usual place.
        const QCPRange view = xAxis->range();
        // A vertical cursor first shown, or placed out of view, goes to a quarter (X1) or three
        // quarters of the visible range.
        if (cursor <= X2 && (!m_cursorPlaced[cursor] || !view.contains(m_cursorPos[cursor])))
            m_cursorPos[cursor] = view.lower + (cursor == X1 ? 0.25 : 0.75) * view.size();
        placeCursor(cursor);
    }
    m_cursorShown[cursor] = visible;
    m_cursorPlaced[cursor] = m_cursorPlaced[cursor] || visible;
    m_cursors[cursor]->setVisible(visible);
    queueReplot();
    emit sigCursorsChanged();
}

bool ScopePlotWidget::isCursorVisible(Cursor cursor) const
{
    return m_cursorShown[cursor];
}

double ScopePlotWidget::cursorPosition(Cursor cursor) const
{
    return m_cursorPos[cursor];
}

void ScopePlotWidget::setCursorPosition(Cursor cursor, double position)
{
    // Horizontal positions are clamped to 0..1 of the height; vertical ones are data keys and are
    // not limited.
    m_cursorPos[cursor] = cursor <= X2 ? position : std::clamp(position, 0.0, 1.0);
    m_cursorPlaced[cursor] = true;
    placeCursor(cursor);
    queueReplot();
    emit sigCursorsChanged();
}

double ScopePlotWidget::cursorValue(Cursor cursor, int channel) const
{
    const QCPRange r = m_axes[channel]->range();
    // Maps a horizontal cursor's fraction onto the channel's axis; e.g. range -5..5 at 0.25 gives
    // -2.5.
    return r.lower + m_cursorPos[cursor] * r.size();
}

int ScopePlotWidget::cursorAt(const QPoint &pos) const
{
    const QRect rect = axisRect()->rect();
    // Checks shown cursors in index order and returns the first within reach, or -1.
    for (int i = 0; i < 4; ++i) {
        if (!m_cursorShown[i])
            continue;
        if (i <= X2) {
            const double px = xAxis->coordToPixel(m_cursorPos[i]);
            if (std::abs(px - pos.x()) <= kGrabPixels)
                return i;
        } else {
            const double py = rect.bottom() - m_cursorPos[i] * rect.height();
            if (std::abs(py - pos.y()) <= kGrabPixels)
                return i;
        }
    }
    return -1;
}

void ScopePlotWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A left press on a cursor starts dragging it and is not passed on, so no range drag
        // starts with it.
        m_dragging = cursorAt(event->pos());
        if (m_dragging >= 0) {
            event->accept();
            return;
        }
    }
    QCustomPlot::mousePressEvent(event);
}

void ScopePlotWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging < 0) {
        // While not dragging, the pointer shape shows whether a horizontal or vertical move would
        // grab a cursor.
        setCursor(cursorAt(event->pos()) >= 0 ? (cursorAt(event->pos()) <= X2 ? Qt::SizeHorCursor : Qt::SizeVerCursor)
                                              : Qt::ArrowCursor);
        QCustomPlot::mouseMoveEvent(event);
        return;
    }
    const auto c = static_cast<Cursor>(m_dragging);
    if (c <= X2) {
        setCursorPosition(c, xAxis->pixelToCoord(event->pos().x()));
    } else {
        const QRect rect = axisRect()->rect();
        // The position is taken as a fraction from the bottom; the height is kept at least 1 to
        // avoid dividing by zero.
        setCursorPosition(c, double(rect.bottom() - event->pos().y()) / std::max(1, rect.height()));
    }
    event->accept();
}

void ScopePlotWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging >= 0) {
        // Ending a cursor drag consumes the release, so QCustomPlot sees no release without a
        // press.
        m_dragging = -1;
        event->accept();
        return;
    }
    QCustomPlot::mouseReleaseEvent(event);
}

void ScopePlotWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QCustomPlot::mouseDoubleClickEvent(event);
    // A double click fits the x axis to all data and reference curves.
    showAll();
}
