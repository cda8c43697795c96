// zemflow's page script: zoom and pan per diagram, search, a panel for
// what a box holds, jumps to follow with Back to return, downloads, and
// diagrams drawn when scrolled to on a large page. Without it the page
// shows the same: the boxes link to their details, which open where they
// stand.
(function () {
  "use strict";
  // One clamp for every way of zooming, Fit included.
  var MIN = 0.05, MAX = 8, STEP = 1.25;
  // Fit fits the width, but never below the scale at which 11-point text
  // can still be read; a taller diagram scrolls.
  var READABLE = 0.6;
  var all = function (selector, within) {
    return Array.prototype.slice.call(
        (within || document).querySelectorAll(selector));
  };
  function clamp(scale) { return Math.min(MAX, Math.max(MIN, scale)); }
  document.documentElement.classList.add("scripted");

  function button(text, title, action) {
    var b = document.createElement("button");
    b.type = "button";
    b.textContent = text;
    b.title = title;
    b.addEventListener("click", action);
    return b;
  }

  function typing(event) {
    var t = event.target;
    return t && (t.tagName === "INPUT" || t.tagName === "TEXTAREA" ||
                 t.isContentEditable);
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
    scale = clamp(scale);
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
    if (this.update) this.update();
  };
  View.prototype.zoom = function (factor, x, y) {
    this.fit(false);
    this.set(this.scale * factor, x, y);
  };
  View.prototype.fit = function (on) {
    this.fitted = on;
    this.fitButton.setAttribute("aria-pressed", on ? "true" : "false");
    this.fitButton.textContent = on ? "Actual size" : "Fit to window";
    if (!on) return;
    var wide = (this.frame.clientWidth - 4) / this.width;
    this.set(Math.min(2, Math.max(READABLE, wide)), 0, 0);
    this.frame.scrollLeft = 0;
  };
  View.prototype.pan = function (dx, dy) {
    this.frame.scrollLeft += dx;
    this.frame.scrollTop += dy;
  };

  // A wheel's delta in pixels, whatever unit the device reports.
  function wheelPixels(event, frame) {
    if (event.deltaMode === 1) return event.deltaY * 16;
    if (event.deltaMode === 2) return event.deltaY * frame.clientHeight;
    return event.deltaY;
  }

  // The file name of a diagram's download.
  function fileName(section, extension) {
    var name = (section && section.getAttribute("data-name")) || "diagram";
    return name.replace(/[\\\/:*?"<>|\s]+/g, "_") + extension;
  }

  function svgText(svg) {
    var copy = svg.cloneNode(true);
    copy.removeAttribute("style");
    copy.setAttribute("xmlns", "http://www.w3.org/2000/svg");
    copy.setAttribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
    all(".current, .hit, .linked", copy).forEach(function (e) {
      e.classList.remove("current", "hit", "linked", "in", "out");
    });
    return new XMLSerializer().serializeToString(copy);
  }

  // An SVG and a PNG of the diagram as drawn, made when asked for.
  function downloads(view, section, tools) {
    function link(kind) {
      var a = document.createElement("a");
      a.className = "download " + kind.toLowerCase();
      a.textContent = kind;
      a.title = "Download the diagram as " + kind;
      a.download = fileName(section, "." + kind.toLowerCase());
      a.href = "#";
      return a;
    }
    var svgLink = link("SVG");
    svgLink.addEventListener("click", function () {
      view.drawAll();
      var blob = new Blob([svgText(view.svg)], {type: "image/svg+xml"});
      svgLink.href = URL.createObjectURL(blob);
    });
    var pngLink = link("PNG");
    pngLink.addEventListener("click", function (event) {
      if (pngLink.getAttribute("data-ready")) return;
      event.preventDefault();
      view.drawAll();
      // A canvas holds at most about 16,000 pixels a side.
      var scale = Math.min(2, 16000 / view.width, 16000 / view.height);
      var image = new Image();
      image.onload = function () {
        var canvas = document.createElement("canvas");
        canvas.width = Math.max(1, Math.round(view.width * scale));
        canvas.height = Math.max(1, Math.round(view.height * scale));
        var context = canvas.getContext("2d");
        context.fillStyle = "#ffffff";
        context.fillRect(0, 0, canvas.width, canvas.height);
        context.drawImage(image, 0, 0, canvas.width, canvas.height);
        canvas.toBlob(function (blob) {
          if (!blob) return;
          pngLink.href = URL.createObjectURL(blob);
          pngLink.setAttribute("data-ready", "1");
          pngLink.click();
        }, "image/png");
      };
      image.src = "data:image/svg+xml;charset=utf-8," +
          encodeURIComponent(svgText(view.svg));
    });
    tools.appendChild(svgLink);
    tools.appendChild(pngLink);
  }

  var views = [];
  var active = null;  // the view the keyboard zooms and pans
  function viewOf(element) {
    var frame = element && element.closest && element.closest("figure");
    for (var i = 0; i < views.length; ++i) {
      if (views[i].frame === frame) return views[i];
    }
    return null;
  }

  function setUp(frame) {
    var svg = frame.querySelector("svg");
    if (!svg) return;
    var view = new View(frame, svg);
    views.push(view);
    var section = frame.closest("section.diagram");
    frame.tabIndex = 0;
    var tools = document.createElement("div");
    tools.className = "tools";
    tools.appendChild(button("\u2212", "Zoom out (\u2212)", function () {
      view.zoom(1 / STEP);
    }));
    view.label = document.createElement("span");
    view.label.className = "scale";
    view.label.textContent = "100%";
    tools.appendChild(view.label);
    tools.appendChild(button("+", "Zoom in (+)", function () {
      view.zoom(STEP);
    }));
    view.fitButton = button("Fit to window",
                            "Fit the diagram to the window's width, or " +
                            "show it at its size (0)", function () {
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
    if (svg.querySelector(".uncovered")) {
      var never = button("Next never taken",
                         "Show the next box, step or jump the tests never " +
                         "took", function () { nextUncovered(view); });
      never.className = "never";
      tools.appendChild(never);
    }
    downloads(view, section, tools);
    frame.parentNode.insertBefore(tools, frame);
    drawSteps(view, section);
    overview(view);
    frame.addEventListener("wheel", function (event) {
      if (!event.ctrlKey && !event.metaKey) return;
      event.preventDefault();
      var rect = frame.getBoundingClientRect();
      // In proportion to the delta: a pinch sends many small ones.
      var factor = Math.exp(-wheelPixels(event, frame) * 0.0025);
      view.zoom(factor, event.clientX - rect.left, event.clientY - rect.top);
    }, {passive: false});
    frame.addEventListener("focus", function () { active = view; });
    frame.addEventListener("mouseenter", function () { active = view; });
    // A drag pans, wherever it starts (a step's frame is one link); a
    // press that does not move is a click.
    var drag = null;
    var dragged = false;
    frame.addEventListener("mousedown", function (event) {
      if (event.button !== 0) return;
      drag = {x: event.clientX, y: event.clientY,
              left: frame.scrollLeft, top: frame.scrollTop};
      dragged = false;
      frame.focus({preventScroll: true});
      event.preventDefault();
    });
    window.addEventListener("mousemove", function (event) {
      if (!drag) return;
      var dx = event.clientX - drag.x, dy = event.clientY - drag.y;
      if (!dragged && Math.abs(dx) + Math.abs(dy) < 5) return;
      dragged = true;
      frame.classList.add("panning");
      frame.scrollLeft = drag.left - dx;
      frame.scrollTop = drag.top - dy;
    });
    window.addEventListener("mouseup", function () {
      drag = null;
      frame.classList.remove("panning");
    });
    frame.addEventListener("click", function (event) {
      if (!dragged) return;
      dragged = false;
      event.preventDefault();
      event.stopPropagation();
    }, true);
  }

  // On a large page a trade's steps wait as text beside its drawing, each
  // put into its frame once the frame comes near the window.
  function drawSteps(view, section) {
    view.drawAll = function () {};
    view.drawHolding = function () {};
    var waiting = {};
    all("script.step-drawing", section).forEach(function (script) {
      waiting[script.getAttribute("data-place")] = script;
    });
    function draw(place) {
      var script = waiting[place.id];
      if (!script) return;
      delete waiting[place.id];
      var parsed = new DOMParser().parseFromString(
          "<svg xmlns=\"http://www.w3.org/2000/svg\" " +
          "xmlns:xlink=\"http://www.w3.org/1999/xlink\">" +
          script.textContent + "</svg>", "image/svg+xml");
      var group = parsed.documentElement.firstElementChild;
      if (group) place.appendChild(document.importNode(group, true));
      script.parentNode.removeChild(script);
    }
    var places = all("g.waiting", view.svg);
    if (!places.length) return;
    view.drawAll = function () { places.forEach(draw); };
    view.drawHolding = function (id) {
      var text = "id=\"" + id + "\"";
      places.forEach(function (place) {
        var script = waiting[place.id];
        if (script && script.textContent.indexOf(text) >= 0) draw(place);
      });
    };
    if (!("IntersectionObserver" in window)) {
      view.drawAll();
      return;
    }
    // The frame, not the empty place, says where the step is.
    var placeOf = new Map();
    var observer = new IntersectionObserver(function (seen) {
      seen.forEach(function (entry) {
        if (!entry.isIntersecting) return;
        observer.unobserve(entry.target);
        draw(placeOf.get(entry.target));
      });
    }, {root: view.frame, rootMargin: "100% 0px"});
    places.forEach(function (place) {
      var frame = document.getElementById(
          place.id.replace(/__drawing$/, "")) || place;
      placeOf.set(frame, place);
      observer.observe(frame);
    });
  }
  // Whatever waits in the diagrams, for the printer; or the step that
  // holds the box a search or a link leads to.
  function drawAllSteps() {
    views.forEach(function (view) { if (view.drawAll) view.drawAll(); });
  }
  function drawStepOf(id) {
    views.forEach(function (view) {
      if (view.drawHolding) view.drawHolding(id);
    });
  }

  // Beside a diagram many windows tall, a strip of the whole: where the
  // window is in it, each step as a mark that leads to it, and a click
  // anywhere goes there.
  function overview(view) {
    var frame = view.frame;
    if (view.height < frame.clientHeight * 2.5) return;
    var wrap = document.createElement("div");
    wrap.className = "framed";
    frame.parentNode.insertBefore(wrap, frame);
    wrap.appendChild(frame);
    var strip = document.createElement("div");
    strip.className = "overview";
    strip.title = "The whole diagram: click to go there";
    var here = document.createElement("div");
    here.className = "here";
    strip.appendChild(here);
    var whole = view.svg.getBoundingClientRect();
    all("g.step, g.reference_step, g.empty_step", view.svg)
        .forEach(function (g) {
      var mark = document.createElement("a");
      mark.className = "step-mark";
      mark.href = "#" + g.id;
      var title = g.querySelector("text");
      mark.textContent = g.id.replace(/^.*_s/, "");
      mark.title = title ? title.textContent : g.id;
      mark.style.top = (100 * (g.getBoundingClientRect().top - whole.top) /
                        whole.height) + "%";
      strip.appendChild(mark);
    });
    wrap.appendChild(strip);
    function update() {
      here.style.top = 100 * frame.scrollTop / frame.scrollHeight + "%";
      here.style.height = 100 * frame.clientHeight / frame.scrollHeight + "%";
    }
    frame.addEventListener("scroll", update);
    window.addEventListener("resize", update);
    update();
    strip.addEventListener("click", function (event) {
      if (event.target.closest("a")) return;
      var rect = strip.getBoundingClientRect();
      frame.scrollTop = (event.clientY - rect.top) / rect.height *
          frame.scrollHeight - frame.clientHeight / 2;
    });
    view.update = update;
  }

  // A panel closed leaves the address naming its box, not the panel.
  function watchToggle(details) {
    details.addEventListener("toggle", function () {
      if (details.open) return;
      details.classList.remove("panel");
      var box = details.getAttribute("data-box");
      if (location.hash === "#details-" + box) {
        history.replaceState(null, "", "#" + box);
      }
    });
  }

  // A large page holds the diagrams below its top, with what their boxes
  // hold, as text, shown when they come near the window: a browser given
  // the whole page at once takes many seconds and gigabytes to answer.
  function render(holder) {
    var source = holder.querySelector("script.drawing");
    if (!source || !holder.parentNode) return;
    var made = document.createElement("div");
    made.innerHTML = source.textContent;
    var parent = holder.parentNode;
    while (made.firstChild) parent.insertBefore(made.firstChild, holder);
    parent.removeChild(holder);
    all("figure", parent).forEach(function (frame) {
      if (!viewOf(frame.querySelector("svg"))) setUp(frame);
    });
    all("details.box", parent).forEach(watchToggle);
  }
  // The section that holds an id, shown if it waits.
  var waitingIn = {};
  function renderAround(id) {
    var section = waitingIn[id];
    var holder = section && section.querySelector("div.lazy");
    if (holder) render(holder);
  }
  // A diagram is drawn a window ahead of the reader; what boxes hold, a
  // long list, only once its place is in the window.
  function watch(holders, margin) {
    if (!holders.length) return;
    if (!("IntersectionObserver" in window)) {
      holders.forEach(render);
      return;
    }
    var observer = new IntersectionObserver(function (seen) {
      seen.forEach(function (entry) {
        if (!entry.isIntersecting) return;
        observer.unobserve(entry.target);
        render(entry.target);
      });
    }, {rootMargin: margin});
    holders.forEach(function (holder) { observer.observe(holder); });
  }
  watch(all("div.lazy.drawing"), "100% 0px");
  watch(all("div.lazy.details"), "0px");
  all("section.diagram figure").forEach(setUp);
  window.addEventListener("resize", function () {
    views.forEach(function (view) { if (view.fitted) view.fit(true); });
  });
  window.addEventListener("beforeprint", function () {
    all("div.lazy").forEach(render);
    drawAllSteps();
  });

  // The arrows into and out of the selected box or step.
  var linked = [];
  function linkEdges(id) {
    linked.forEach(function (e) { e.classList.remove("linked", "in", "out"); });
    linked = [];
    if (!id) return;
    all("g.edge.from-" + CSS.escape(id)).forEach(function (e) {
      e.classList.add("linked", "out");
      linked.push(e);
    });
    all("g.edge.to-" + CSS.escape(id)).forEach(function (e) {
      e.classList.add("linked", "in");
      linked.push(e);
    });
  }

  // Showing one element: a box in its diagram, a finding, a trade.
  var current = null;
  function mark(element, scroll) {
    if (current) current.classList.remove("current");
    current = element;
    if (!element) {
      linkEdges(null);
      return;
    }
    element.classList.add("current");
    if (element.closest("svg")) linkEdges(element.id);
    var view = viewOf(element);
    if (view) active = view;
    if (scroll === false) return;
    if (element.tagName.toLowerCase() === "section") {
      element.scrollIntoView({block: "start"});
    } else {
      element.scrollIntoView({block: "center", inline: "center"});
    }
  }

  function nextUncovered(view) {
    view.drawAll();
    var marks = all("g.uncovered", view.svg);
    if (!marks.length) return;
    var at = marks.indexOf(current);
    navigate(marks[(at + 1) % marks.length].id, true);
  }

  function closePanels(except) {
    all("details.panel").forEach(function (other) {
      if (other === except) return;
      other.classList.remove("panel");
      other.open = false;
    });
  }

  // What a box holds, in a panel.
  function openDetails(id, scroll) {
    renderAround(id);
    if (!document.getElementById(id)) drawStepOf(id);
    var content = document.getElementById("details-" + id);
    if (!content) return false;
    var details = content.closest("details");
    closePanels(details);
    details.classList.add("panel");
    details.open = true;
    var box = document.getElementById(id);
    if (box) {
      mark(box, scroll);
    } else {
      mark(null);
    }
    return true;
  }
  all("details.box").forEach(watchToggle);

  // Goes to what an id names; `push` makes it an entry of the history, so
  // that Back returns to where the reader was.
  function navigate(id, push, scroll) {
    var shown;
    if (id.indexOf("details-") === 0) {
      shown = openDetails(id.slice(8), scroll);
    } else {
      renderAround(id);
      var target = document.getElementById(id);
      if (!target) {
        drawStepOf(id);
        target = document.getElementById(id);
      }
      shown = !!target;
      if (target) {
        if (target.closest("svg")) closePanels(null);
        mark(target, scroll);
      }
    }
    if (shown && push && location.hash !== "#" + id) {
      history.pushState(null, "", "#" + id);
    }
    return shown;
  }

  function hrefOf(link) {
    return link.getAttribute("href") || link.getAttribute("xlink:href") ||
        link.getAttributeNS("http://www.w3.org/1999/xlink", "href") || "";
  }
  document.addEventListener("click", function (event) {
    var link = event.target.closest("a");
    if (!link || link.classList.contains("download")) return;
    var href = hrefOf(link);
    if (href.charAt(0) !== "#" || href.length < 2) return;
    var id = decodeURIComponent(href.slice(1));
    // A jump in a panel opens its target's details in the panel.
    if (link.classList.contains("jump") && link.closest("details.panel") &&
        document.getElementById("details-" + id)) {
      id = "details-" + id;
    }
    // A box opened from the diagram stays where the reader sees it.
    var fromDiagram = !!link.closest("svg") && id.indexOf("details-") === 0;
    if (navigate(id, true, !fromDiagram)) event.preventDefault();
  });

  // Search: trades by name, steps and nodes by their own label first,
  // then by what they hold; every word must match, a whole word (or
  // anywhere in CJK text, which has no spaces between words).
  var entries = [];
  function textOf(element) {
    return (element ? element.textContent : "").replace(/\s+/g, " ")
        .trim().toLowerCase();
  }
  all("section.diagram").forEach(function (section) {
    var heading = section.querySelector("h2");
    entries.push({id: section.id, label: textOf(heading), text: ""});
    all("details.box", section).forEach(function (details) {
      var summary = details.querySelector("summary");
      var own = summary ? summary.cloneNode(true) : null;
      if (own) {
        all(".context", own).forEach(function (c) { c.remove(); });
      }
      entries.push({id: details.getAttribute("data-box"),
                    label: textOf(own), text: textOf(details)});
    });
    var rows = section.querySelector("script.search-rows");
    if (!rows) return;
    JSON.parse(rows.textContent).forEach(function (row) {
      waitingIn[row[1]] = section;
      entries.push({id: row[1], label: row[2].toLowerCase(),
                    text: (row[3] + " " + row[2] + " " + row[4]).toLowerCase()});
    });
  });
  // The index of a set of pages finds trades by name, and with the index
  // of every box of every page, the boxes.
  if (entries.length === 0) {
    all("nav.contents li > a").forEach(function (a) {
      entries.push({href: a.getAttribute("href"), label: textOf(a),
                    text: textOf(a.parentNode), title: a.textContent});
    });
  }
  var indexData = document.getElementById("search-index");
  var crossPage = [];
  if (indexData) {
    try {
      crossPage = JSON.parse(indexData.textContent);
    } catch (error) {
      crossPage = [];
    }
    crossPage.forEach(function (row) {
      entries.push({href: row[0] + "#details-" + row[1],
                    label: row[2].toLowerCase(),
                    text: (row[3] + " " + row[2] + " " + row[4]).toLowerCase(),
                    title: row[3] + row[2]});
    });
  }

  function escapeRegExp(text) {
    return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  }
  function matcher(word) {
    if (/[^\u0000-\u024f]/.test(word)) {
      return function (text) { return text.indexOf(word) >= 0; };
    }
    var re = new RegExp("(^|[^\\p{L}\\p{N}_])" + escapeRegExp(word) +
                        "($|[^\\p{L}\\p{N}_])", "u");
    return function (text) { return re.test(text); };
  }

  var bar = document.createElement("div");
  bar.className = "searchbar";
  var input = document.createElement("input");
  input.type = "search";
  input.id = "search";
  input.placeholder = "Find a trade, step, node, target or text (/)";
  var count = document.createElement("span");
  count.className = "matches";
  var results = document.createElement("ul");
  results.className = "results";
  var matches = [];
  var at = -1;
  function show(entry, push) {
    if (entry.href) {
      if (push) location.href = entry.href;
      return;
    }
    navigate(entry.id, push);
    if (!push && location.hash !== "#" + entry.id) {
      history.replaceState(null, "", "#" + entry.id);
    }
  }
  function go(delta, push) {
    if (matches.length === 0) return;
    at = (at + delta + matches.length) % matches.length;
    count.textContent = (at + 1) + " of " + matches.length;
    show(matches[at], push);
  }
  function highlight() {
    all(".hit").forEach(function (e) { e.classList.remove("hit"); });
    matches.forEach(function (entry) {
      var element = entry.id && document.getElementById(entry.id);
      if (element) element.classList.add("hit");
    });
  }
  function listResults() {
    results.textContent = "";
    matches.slice(0, 50).forEach(function (entry) {
      if (!entry.href) return;
      var item = document.createElement("li");
      var a = document.createElement("a");
      a.href = entry.href;
      a.textContent = entry.title || entry.label;
      item.appendChild(a);
      results.appendChild(item);
    });
  }
  function search() {
    var query = input.value.trim().toLowerCase();
    var words = query.split(/\s+/).filter(Boolean);
    var tests = words.map(matcher);
    var ranked = [];
    entries.forEach(function (entry, order) {
      var inLabel = tests.every(function (t) { return t(entry.label); });
      if (!inLabel && !tests.every(function (t) {
        return t(entry.text);
      })) {
        return;
      }
      var rank = entry.label.indexOf(query) >= 0 ? 0 : inLabel ? 1 : 2;
      ranked.push({entry: entry, rank: rank, order: order});
    });
    if (!words.length) ranked = [];
    ranked.sort(function (a, b) {
      return a.rank - b.rank || a.order - b.order;
    });
    matches = ranked.map(function (r) { return r.entry; });
    at = -1;
    highlight();
    listResults();
    if (!query) {
      count.textContent = "";
      return;
    }
    if (!matches.length) {
      // A failed search leaves nothing marked from the one before.
      count.textContent = "no match";
      mark(null);
      return;
    }
    // Matches on other pages are listed; Enter goes to the first.
    if (matches[0].href) {
      count.textContent = matches.length + (matches.length === 1 ?
          " match" : " matches");
      return;
    }
    go(1, false);
  }
  // Among many boxes, a search waits for a pause in the typing.
  var pending = null;
  input.addEventListener("input", function () {
    if (entries.length < 5000) {
      search();
      return;
    }
    clearTimeout(pending);
    pending = setTimeout(function () {
      pending = null;
      search();
    }, 150);
  });
  input.addEventListener("keydown", function (event) {
    if (event.key === "Enter" && pending !== null) {
      clearTimeout(pending);
      pending = null;
      search();
    }
    if (event.key === "Enter") go(event.shiftKey ? -1 : 1, true);
    if (event.key === "Escape") input.blur();
  });
  bar.appendChild(input);
  bar.appendChild(button("\u25B2", "Previous match", function () {
    go(-1, true);
  }));
  bar.appendChild(button("\u25BC", "Next match", function () {
    go(1, true);
  }));
  bar.appendChild(count);
  bar.appendChild(results);
  document.body.insertBefore(bar, document.body.firstChild);

  document.addEventListener("keydown", function (event) {
    if (event.key === "Escape") {
      all("details.panel").forEach(function (d) { d.open = false; });
      return;
    }
    if (typing(event) || event.ctrlKey || event.metaKey || event.altKey) {
      return;
    }
    if (event.key === "/") {
      event.preventDefault();
      input.focus();
      input.select();
      return;
    }
    var view = active || views[0];
    if (!view) return;
    var keys = {
      "+": function () { view.zoom(STEP); },
      "=": function () { view.zoom(STEP); },
      "-": function () { view.zoom(1 / STEP); },
      "\u2212": function () { view.zoom(1 / STEP); },
      "0": function () { view.fit(false); view.set(1); },
      "ArrowLeft": function () { view.pan(-60, 0); },
      "ArrowRight": function () { view.pan(60, 0); },
      "ArrowUp": function () { view.pan(0, -60); },
      "ArrowDown": function () { view.pan(0, 60); }
    };
    var action = keys[event.key];
    if (!action) return;
    // Arrows scroll the page unless a diagram has the focus.
    if (event.key.indexOf("Arrow") === 0 &&
        document.activeElement !== view.frame) {
      return;
    }
    event.preventDefault();
    action();
  });

  // An address names a box, its details, a finding or a trade: shown as
  // a click would show it, and again when Back or Forward returns to it.
  function follow() {
    var id = decodeURIComponent(location.hash.slice(1));
    if (!id) {
      closePanels(null);
      mark(null);
      return;
    }
    navigate(id, false);
  }
  follow();
  // For make bench: the moment the page answers.
  if (window.performance && performance.mark) {
    performance.mark("zemflow-ready");
  }
  window.addEventListener("popstate", follow);
  window.addEventListener("hashchange", follow);
})();
