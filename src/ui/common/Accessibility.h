// What screen readers get from the program's own widgets: the gauge as a value (current, minimum
// and maximum, with the readout as its description), the number boxes with their limits, the
// strip chart as a chart and the program's windows that are plain widgets as windows ("frame"),
// not as anonymous panes.
#pragma once

class QWidget;

// Installs the accessibility factory; called once, before the first window is shown.
void InstallAccessibility();

// Marks a top-level widget as a window for screen readers.
void MarkAsWindow(QWidget *window);
