"""The form Qt Designer edits, ui/KelpoMain.ui, as the tests that drive a window read it.

A unit test holds every widget of it against the window's description in form/, from which
the Windows window is built: what it says is the design of both windows.
"""

import os
import xml.etree.ElementTree as ElementTree

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui", "KelpoMain.ui")

# The widget that holds the controls of the window's client area.
CLIENT_AREA = "FormClient"


class Widget:
    """One widget: its class, the widget it lies in, its bounds there and its properties."""

    def __init__(self, element, parent):
        self.name = element.get("name")
        self.cls = element.get("class")
        self.parent = parent
        self.properties = {}
        for prop in element.findall("property"):
            value = prop[0]
            if value.tag == "rect":
                self.properties[prop.get("name")] = tuple(
                    int(value.find(side).text) for side in ("x", "y", "width", "height"))
            elif value.tag in ("string", "bool", "pixmap"):
                self.properties[prop.get("name")] = value.text or ""
        self.bounds = self.properties.get("geometry")

    def text(self):
        """The caption a person reads on it, or None for a widget that shows a picture or none."""
        if self.cls == "QGroupBox":
            return self.properties.get("title", "")
        if self.cls in ("QLabel", "QPushButton", "QRadioButton", "QLineEdit") \
                and "pixmap" not in self.properties:
            return self.properties.get("text", "")
        return None


def _widgets(element, parent, found):
    for child in element:
        if child.tag == "widget":
            widget = Widget(child, parent)
            found[widget.name] = widget
            _widgets(child, widget.name, found)
        elif child.tag in ("layout", "item"):
            _widgets(child, parent, found)


class DesignerForm:
    def __init__(self, path=PATH):
        top = ElementTree.parse(path).getroot().find("widget")
        self.window = Widget(top, None)
        self.title = self.window.properties["windowTitle"]
        self.widgets = {}
        _widgets(top, top.get("name"), self.widgets)

    def controls(self):
        """The widgets of the client area, in the order the form lists them."""
        return [w for w in self.widgets.values() if self.in_client_area(w)]

    def in_client_area(self, widget):
        while widget.parent != CLIENT_AREA:
            if widget.parent not in self.widgets:
                return False
            widget = self.widgets[widget.parent]
        return True

    def client_bounds(self, widget):
        """The widget's bounds in the client area, through the widgets it lies in."""
        x, y, width, height = widget.bounds
        while widget.parent != CLIENT_AREA:
            widget = self.widgets[widget.parent]
            x, y = x + widget.bounds[0], y + widget.bounds[1]
        return x, y, width, height
