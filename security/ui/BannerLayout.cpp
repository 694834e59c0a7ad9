/*
 * Nests two vertical layouts, because the banner needs zero margins while the form and buttons
 * below it need an inset.
 */
#include "security/ui/BannerLayout.h"

#include <QDialog>
#include <QVBoxLayout>

QVBoxLayout *SetBannerLayout(QDialog *dialog, QWidget *banner, QLayout *form, QLayout *buttons)
{
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->addLayout(form);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(banner);
    layout->addLayout(body);
    return layout;
}
