// Containers group widgets and child containers. A container never owns its members:
// adding and removing neither creates nor deletes them, and whoever made a widget
// removes it from every container before deleting it.
//
// Collect lists the widgets depth first, a container's own widgets (in the order they
// were added) before those of its children: the collection order in which a layer
// draws, picks its default focus and breaks ties between focus candidates.
#pragma once

#include <vector>

class gui_Widget;

class gui_Container {
 public:
  gui_Container() = default;
  gui_Container(const gui_Container&) = delete;
  gui_Container& operator=(const gui_Container&) = delete;
  virtual ~gui_Container() = default;

  virtual void AddWidget(gui_Widget* widget);
  // Removes the first entry equal to the pointer; nothing when absent.
  virtual void RemoveWidget(gui_Widget* widget);
  virtual void AddContainer(gui_Container* container);
  virtual void RemoveContainer(gui_Container* container);
  // Appends the widgets in collection order.
  virtual void Collect(std::vector<gui_Widget*>& out) const;

  const std::vector<gui_Widget*>& Widgets() const { return m_Widgets; }

 private:
  std::vector<gui_Container*> m_Containers;
  std::vector<gui_Widget*> m_Widgets;
};

// A value between a minimum and a maximum, with a small and a large step. Setting the
// value or the range clamps the value; neither notifies.
class gui_Range : public gui_Container {
 public:
  virtual void SetValue(float value);
  virtual void OnChanged() {}
  float GetValue() const { return m_Value; }
  // A step argument of 0 keeps that step.
  void SetRange(float minimum, float maximum, float smallStep, float largeStep);
  void GetRange(float* minimum, float* maximum) const {
    *minimum = m_Min;
    *maximum = m_Max;
  }
  float GetMax() const { return m_Max; }
  float GetSmallStep() const { return m_SmallStep; }
  float GetLargeStep() const { return m_LargeStep; }
  void SetSmallStep(float step) { m_SmallStep = step; }
  void SetLargeStep(float step) { m_LargeStep = step; }

 private:
  void Clamp();
  float m_Value = 0.0f;
  float m_Min = 0.0f;
  float m_Max = 1.0f;
  float m_SmallStep = 0.1f;
  float m_LargeStep = 0.25f;
};
