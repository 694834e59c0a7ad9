#pragma once
// The state of the "Use Old Calibration" question: a 30-second countdown that
// answers by itself, stopped by any click or key.

#include <string>

class ClUseOldCalibrationState {
public:
    static constexpr int CountdownSeconds = 30;

    explicit ClUseOldCalibrationState(bool keepOld) : CallAgain(!keepOld) {}

    bool CallAgain;
    bool ApplyToAll = true;
    int SecondsLeft = CountdownSeconds;
    bool Counting = false;

    void Start() { Counting = true; }
    // One second passed; true when the question closes by itself.
    bool Tick();
    // A click or a key: the countdown stops, the question waits.
    void Interact() { Counting = false; }
    void ApplyToCurrent() { ApplyToAll = false; }
    bool KeepOld() const { return !CallAgain; }
    std::string Caption() const;
};
