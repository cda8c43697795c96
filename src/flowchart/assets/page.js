(function () {
  "use strict";
  var STEP = 1.25;
  var all = function (selector, within) {
    return Array.prototype.slice.call(
        (within || document).querySelectorAll(selector));
  };
  document.documentElement.classList.add("scripted");

  function button(text, title, action) {
    var b = document.createElement("button");
    b.type = "button";
    b.textContent = text;
    b.title = title;
    b.addEventListener("click", action);
    return b;
  }

  // Zoom and pan.
  function View(frame, svg) {
    this.frame = frame;
    this.svg = svg;
    this.width = svg.width.baseVal.value;
    this.height = svg.height.baseVal.value;
    this.scale = 1;
    this.fitted = false;
  }
  View.prototype.set = function (scale, x, y) {
    var frame = this.frame;
    if (x === undefined) {
      x = frame.clientWidth / 2;
      y = frame.clientHeight / 2;
    }
    var ratio = scale / this.scale;
    var left = (frame.scrollLeft + x) * ratio - x;
    var top = (frame.scrollTop + y) * ratio - y;
    this.scale = scale;
    this.svg.style.width = this.width * scale + "px";
    this.svg.style.height = this.height * scale + "px";
    frame.scrollLeft = left;
    frame.scrollTop = top;
    this.label.textContent = Math.round(scale * 100) + "%";
  };
  View.prototype.zoom = function (factor, x, y) {
    this.fit(false);
    this.set(Math.min(8, Math.max(0.05, this.scale * factor)), x, y);
  };
  View.prototype.fit = function (on) {
    this.fitted = on;
    this.fitButton.setAttribute("aria-pressed", on ? "true" : "false");
    this.fitButton.textContent = on ? "Actual size" : "Fit to window";
    if (!on) return;
    var room = Math.max(100, window.innerHeight * 0.85 - 4);
    this.set(Math.min((this.frame.clientWidth - 4) / this.width,
                      room / this.height));
  };

  var views = [];
  all("section.diagram figure").forEach(function (frame) {
    var svg = frame.querySelector("svg");
    if (!svg) return;
    var view = new View(frame, svg);
    views.push(view);
    var tools = document.createElement("div");
    tools.className = "tools";
    tools.appendChild(button("\u2212", "Zoom out", function () {
      view.zoom(1 / STEP);
    }));
    view.label = document.createElement("span");
    view.label.className = "scale";
    view.label.textContent = "100%";
    tools.appendChild(view.label);
    tools.appendChild(button("+", "Zoom in", function () { view.zoom(STEP); }));
    view.fitButton = button("Fit to window",
                            "Fit the diagram into the window, or show it " +
                            "at its size", function () {
      if (view.fitted) {
        view.fit(false);
        view.set(1);
      } else {
        view.fit(true);
      }
    });
    view.fitButton.className = "fit";
    view.fit(false);
    tools.appendChild(view.fitButton);
    frame.parentNode.insertBefore(tools, frame);
    frame.addEventListener("wheel", function (event) {
      if (!event.ctrlKey && !event.metaKey) return;
      event.preventDefault();
      var rect = frame.getBoundingClientRect();
      view.zoom(event.deltaY < 0 ? STEP : 1 / STEP,
                event.clientX - rect.left, event.clientY - rect.top);
    }, {passive: false});
    var drag = null;
    frame.addEventListener("mousedown", function (event) {
      if (event.button !== 0 || event.target.closest("a")) return;
      drag = {x: event.clientX, y: event.clientY,
              left: frame.scrollLeft, top: frame.scrollTop};
      frame.classList.add("panning");
      event.preventDefault();
    });
    window.addEventListener("mousemove", function (event) {
      if (!drag) return;
      frame.scrollLeft = drag.left - (event.clientX - drag.x);
      frame.scrollTop = drag.top - (event.clientY - drag.y);
    });
    window.addEventListener("mouseup", function () {
      drag = null;
      frame.classList.remove("panning");
    });
  });
  window.addEventListener("resize", function () {
    views.forEach(function (view) { if (view.fitted) view.fit(true); });
  });

  // Showing one element: a box in its diagram, a finding, a trade.
  var current = null;
  function mark(element) {
    if (current) current.classList.remove("current");
    current = element;
    if (!element) return;
    element.classList.add("current");
    if (element.tagName.toLowerCase() === "section") {
      element.scrollIntoView({block: "start"});
    } else {
      element.scrollIntoView({block: "center", inline: "center"});
    }
  }

  // What a box holds, in a panel.
  function openDetails(id) {
    var content = document.getElementById("details-" + id);
    if (!content) return false;
    var details = content.closest("details");
    all("details.panel").forEach(function (other) {
      if (other === details) return;
      other.classList.remove("panel");
      other.open = false;
    });
    details.classList.add("panel");
    details.open = true;
    var box = document.getElementById(id);
    if (current) current.classList.remove("current");
    current = box;
    if (box) box.classList.add("current");
    return true;
  }
  all("details.box").forEach(function (details) {
    details.addEventListener("toggle", function () {
      if (!details.open) details.classList.remove("panel");
    });
  });
  document.addEventListener("keydown", function (event) {
    if (event.key !== "Escape") return;
    all("details.panel").forEach(function (d) { d.open = false; });
  });

  function hrefOf(link) {
    return link.getAttribute("href") || link.getAttribute("xlink:href") ||
        link.getAttributeNS("http://www.w3.org/1999/xlink", "href") || "";
  }
  document.addEventListener("click", function (event) {
    var link = event.target.closest("a");
    if (!link) return;
    var href = hrefOf(link);
    if (href.charAt(0) !== "#") return;
    var id = decodeURIComponent(href.slice(1));
    if (id.indexOf("details-") === 0) {
      if (openDetails(id.slice(8))) event.preventDefault();
      return;
    }
    var target = document.getElementById(id);
    if (!target || !target.closest("svg, li.finding")) return;
    event.preventDefault();
    history.replaceState(null, "", "#" + id);
    mark(target);
  });

  // Search: trades by name, steps and nodes by what they show and hold.
  var entries = [];
  all("section.diagram").forEach(function (section) {
    var heading = section.querySelector("h2");
    entries.push({element: section,
                  text: (heading ? heading.textContent : "").toLowerCase()});
    all("svg g.node, svg g.cluster", section).forEach(function (g) {
      if (g.classList.contains("goto")) return;
      var content = document.getElementById("details-" + g.id);
      var held = content ? content.closest("details").textContent : "";
      entries.push({element: g,
                    text: (g.textContent + " " + held).toLowerCase()});
    });
  });
  if (entries.length === 0) {
    all("nav.contents li > a").forEach(function (a) {
      entries.push({element: a.parentNode,
                    text: a.parentNode.textContent.toLowerCase()});
    });
  }
  var bar = document.createElement("div");
  bar.className = "searchbar";
  var input = document.createElement("input");
  input.type = "search";
  input.id = "search";
  input.placeholder = "Find a trade, step, node, target or text";
  var count = document.createElement("span");
  count.className = "matches";
  var matches = [];
  var at = -1;
  function go(delta) {
    if (matches.length === 0) return;
    at = (at + delta + matches.length) % matches.length;
    count.textContent = (at + 1) + " of " + matches.length;
    mark(matches[at]);
  }
  function search() {
    all(".hit").forEach(function (e) { e.classList.remove("hit"); });
    var query = input.value.trim().toLowerCase();
    matches = [];
    at = -1;
    if (query) {
      entries.forEach(function (entry) {
        if (entry.text.indexOf(query) >= 0) matches.push(entry.element);
      });
    }
    matches.forEach(function (e) { e.classList.add("hit"); });
    count.textContent = query ? (matches.length ? "" : "no match") : "";
    go(1);
  }
  input.addEventListener("input", search);
  input.addEventListener("keydown", function (event) {
    if (event.key === "Enter") go(event.shiftKey ? -1 : 1);
  });
  bar.appendChild(input);
  bar.appendChild(button("\u25B2", "Previous match", function () { go(-1); }));
  bar.appendChild(button("\u25BC", "Next match", function () { go(1); }));
  bar.appendChild(count);
  document.body.insertBefore(bar, document.body.firstChild);

  // An address naming a box's details or a box shows them as a click would.
  function follow() {
    var id = decodeURIComponent(location.hash.slice(1));
    if (id.indexOf("details-") === 0) {
      if (!openDetails(id.slice(8))) return;
      var box = document.getElementById(id.slice(8));
      if (box) box.scrollIntoView({block: "center", inline: "center"});
      return;
    }
    var target = id ? document.getElementById(id) : null;
    if (target && target.closest("svg")) mark(target);
  }
  follow();
  window.addEventListener("hashchange", follow);
})();
