#pragma once
// The layout of the login and account dialogs.

class QDialog;
class QLayout;
class QVBoxLayout;
class QWidget;

// The banner across the top of the dialog, edge to edge; under it, 12 pixels
// in, the form and then the button row. Returns the dialog's layout.
QVBoxLayout *SetBannerLayout(QDialog *dialog, QWidget *banner, QLayout *form, QLayout *buttons);
