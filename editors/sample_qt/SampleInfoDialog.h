#pragma once
// "Sample Information": what a run file says about one sample, read-only.

class ClSample;
class QWidget;

void ShowSampleInfoDialog(const ClSample *sample, QWidget *parent = nullptr);
