#pragma once
// While one is alive, a report whose text was already shown under one is
// not shown again (the watch still sees it). A pass that runs again and
// again, such as the menu-enabling pass, would otherwise raise the same
// alert on every run, and Continue would only bring it back.
class RepeatedReportsShownOnce {
public:
    RepeatedReportsShownOnce();
    ~RepeatedReportsShownOnce();
    RepeatedReportsShownOnce(const RepeatedReportsShownOnce &) = delete;
    RepeatedReportsShownOnce &operator=(const RepeatedReportsShownOnce &) = delete;
};
