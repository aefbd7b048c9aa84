// The camera label in the top left corner: the current camera's shot name on a black box
// and, below it on a white box, the shown driver's name. It fades in over 0.3 s each time
// it is shown. The TV director keeps one for its whole life.
#pragma once

#include "tv/caption/tv_Caption.h"

class TextObject;

class tv_CameraCaption : public tv_Caption {
 public:
  tv_CameraCaption();
  ~tv_CameraCaption() override;
  void Show();
  void Hide() { m_Visible = 0; }
  void SetTextId(int id) { m_TextId = id; }
  // The lower line (null: none); the text is copied.
  void SetSubtitle(const char* text);
  void Draw() override;

  int Visible() const { return m_Visible; }
  int TextId() const { return m_TextId; }
  const char* Subtitle() const { return m_HasSubtitle ? m_Subtitle : nullptr; }
  float Alpha() const { return m_Alpha; }

 private:
  float m_Alpha = 0.0f;
  int m_Visible = 0;
  int m_HasSubtitle = 0;
  char m_Subtitle[32] = {};
  TextObject* m_pText;
  int m_TextId = -1;
  float m_ShownAt = 0.0f;
};
