/*
 * Keeps two lists of pointers it does not own, widgets and child containers, and flattens them on
 * demand. Collect appends this container's widgets, then recurses into each child in order. A
 * range clamps its value after every change of value or of bounds.
 */
#include "hud/gui/gui_Container.h"

#include <algorithm>

void gui_Container::AddWidget(gui_Widget* widget) { m_Widgets.push_back(widget); }

void gui_Container::RemoveWidget(gui_Widget* widget) {
  auto it = std::find(m_Widgets.begin(), m_Widgets.end(), widget);
  if (it != m_Widgets.end()) m_Widgets.erase(it);
}

void gui_Container::AddContainer(gui_Container* container) { m_Containers.push_back(container); }

void gui_Container::RemoveContainer(gui_Container* container) {
  auto it = std::find(m_Containers.begin(), m_Containers.end(), container);
  if (it != m_Containers.end()) m_Containers.erase(it);
}

void gui_Container::Collect(std::vector<gui_Widget*>& out) const {
  for (gui_Widget* widget : m_Widgets) out.push_back(widget);
  for (const gui_Container* child : m_Containers) child->Collect(out);
}

void gui_Range::Clamp() {
  // The maximum test runs second, so with inverted bounds the maximum wins: min 1 and max 0 give a
  // value of 0.
  if (m_Value < m_Min) m_Value = m_Min;
  if (m_Value > m_Max) m_Value = m_Max;
}

void gui_Range::SetValue(float value) {
  m_Value = value;
  Clamp();
}

void gui_Range::SetRange(float minimum, float maximum, float smallStep, float largeStep) {
  m_Min = minimum;
  m_Max = maximum;
  if (smallStep != 0.0f) m_SmallStep = smallStep;
  if (largeStep != 0.0f) m_LargeStep = largeStep;
  Clamp();
}
