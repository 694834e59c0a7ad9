#pragma once
// "Tilling Analysis Options": a thin form over St_TillingOptionsForm.

#include "modules/tilling/core/TillingForms.h"

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class TDlgTillingOptions : public QDialog {
public:
    explicit TDlgTillingOptions(QWidget *parent = nullptr);

    void FillDyeList(int dyeCount);
    void LoadOptions(const St_TillingOption &options);
    void StoreOptions(St_TillingOption &options) const;
    // Both buttons check the fields: one that does not parse shows
    // "Invalid number!", takes the focus and keeps the dialog open. OK also
    // keeps it open, naming the file, while the size standard does not load.
    void done(int result) override;
    void SpeedButton1Click();

    // Picks the size-standard file; empty when none was picked.
    std::function<std::string(QWidget *parent)> ChooseFile;

    QLineEdit *edSizeFile;
    QToolButton *SpeedButton1;
    QComboBox *cbStdColor;
    QLineEdit *edStart;
    QLineEdit *edEnd;
    QLineEdit *edWholeLength;
    QLineEdit *edMutRatio;
    QLineEdit *edMinIntensity;
    QLineEdit *edMinSNRatio;
    QPushButton *Button1;
    QPushButton *Button2;

private:
    St_TillingOptionsForm FormOfControls() const;
    QLineEdit *EditOf(En_TillingOptionField field) const;
};

// Shows the dialog over the options; true when OK was pressed.
bool ShowTillingOptionsDialog(St_TillingOption &options, int dyeCount, QWidget *parent = nullptr);
