#pragma once
// CVelImagePropPage: the control's property page (dialog 100, caption "General").
// It has no fields and exchanges no data.
#include <QWidget>

#include "platform/classregistry.h"

class CVelImagePropPage : public QWidget, public platform::IControl {
 public:
  explicit CVelImagePropPage(QWidget* parent = nullptr);
  ~CVelImagePropPage() override;

  // The page's caption, string 100.
  QString GetCaption() const;

  // IControl: the page answers no calls.
  platform::HRESULT Invoke(platform::DISPID id, WORD flags, const QVariantList& args,
                           QVariant* result) override;
  QWidget* Window() override { return this; }
};
