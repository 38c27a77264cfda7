// The map page of Trailmark. It speaks to the program in two directions, both listed
// here side by side:
//  - the program calls the page functions in `pageFunctions` through cartelaInvoke, with
//    every argument a string;
//  - the page reports to the program with notify(): "http://app@name@arg.../" posted on
//    the "cartela" message channel. Names are lower case; no argument holds "@".
(function () {
  "use strict";

  var config = window.CARTELA_CONFIG || {};
  var markers = {};   // id -> { latlng, status, current, visible, selected }
  var tracks = {};    // id -> { line, name, visible, selected, points }
  var texts = { ReturnFormerPosition: "Return to the former position" };
  var savedBounds = null;
  var pendingArea = null; // asked for while the view had no size
  var map = null;
  // Tiles that did not come ({ tile, url }): the browser never asks for them again on its
  // own, so a map that starts before its network stays blank until they are retried.
  var failedTiles = [];
  // Counts the retries. A tile remembers the retry its request went out after: one that
  // fails after a later retry was still on its way when that retry came, missed it, and is
  // asked for again at once instead of waiting for the next.
  var retryRound = 0;
  var tileRounds = new WeakMap();

  // ---- Page -> program

  function post(text) {
    var handlers = window.webkit && window.webkit.messageHandlers;
    if (handlers && handlers.cartela) {
      handlers.cartela.postMessage(text);
    } else if (window.cartela && window.cartela.postMessage) {
      window.cartela.postMessage(text);
    }
  }

  function notify(name) {
    var parts = ["app", name];
    for (var i = 1; i < arguments.length; i++) {
      parts.push(String(arguments[i]));
    }
    post("http://" + parts.join("@") + "/");
  }

  // Leaflet's bounds may run past the date line; the program compares plain numbers.
  function wrapLongitude(lng) {
    if (lng >= -180 && lng <= 180) {
      return lng;
    }
    return ((lng + 180) % 360 + 360) % 360 - 180;
  }

  function reportScope() {
    var b = map.getBounds();
    var west = b.getWest();
    var east = b.getEast();
    if (east - west >= 360) {
      west = -180;
      east = 180;
    }
    notify("onmapviewscopechangednotify", map.getZoom(), b.getSouth(),
           wrapLongitude(west), b.getNorth(), wrapLongitude(east));
  }

  // ---- Helpers

  function num(text) {
    return parseFloat(text);
  }

  function flag(text) {
    return text === "1";
  }

  // Google's encoded polyline: pairs of zig-zag varints, 1e-5 degrees.
  function decodePolyline(encoded) {
    var points = [];
    var index = 0;
    var lat = 0;
    var lng = 0;
    function next() {
      var result = 0;
      var shift = 0;
      var byte;
      do {
        if (index >= encoded.length) {
          return null;
        }
        byte = encoded.charCodeAt(index++) - 63;
        result |= (byte & 0x1f) << shift;
        shift += 5;
      } while (byte >= 0x20);
      return (result & 1) ? ~(result >> 1) : (result >> 1);
    }
    while (index < encoded.length) {
      var dlat = next();
      var dlng = next();
      if (dlat === null || dlng === null) {
        break;
      }
      lat += dlat;
      lng += dlng;
      points.push([lat / 1e5, lng / 1e5]);
    }
    return points;
  }

  // ---- Markers: one canvas for all of them. A library holds thousands of pictures, and
  // one element per marker made every pan, zoom and call cost the whole set. The canvas
  // draws the same icons (a circle, a square for the current position, larger with a
  // yellow ring when selected, selected ones and the lower ones on top) and answers
  // clicks, drags and the context menu as the marker elements did.

  var markerLayer = (function () {
    var padding = 0.5;   // drawn beyond the view on each side, for panning
    var sizes = { normal: 14, selected: 18 };
    var canvas = null;
    var context = null;
    var sprites = {};
    var frame = 0;
    var lastDraw = 0;
    var drawInterval = 250;   // ms between draws of streamed changes
    var center = null;
    var zoom = null;
    var drag = null;
    var swallowClick = false;

    function iconSize(entry) {
      return entry.selected ? sizes.selected : sizes.normal;
    }

    function fillColour(entry) {
      if (entry.current) {
        return "#2b6de0";
      }
      return entry.status === "normal" ? "#d9302c" : "#8a8a8a";
    }

    function shapePath(ctx, x, y, size, square) {
      ctx.beginPath();
      if (square) {
        var r = Math.min(2, size / 2);
        ctx.moveTo(x + r, y);
        ctx.arcTo(x + size, y, x + size, y + size, r);
        ctx.arcTo(x + size, y + size, x, y + size, r);
        ctx.arcTo(x, y + size, x, y, r);
        ctx.arcTo(x, y, x + size, y, r);
        ctx.closePath();
      } else {
        ctx.arc(x + size / 2, y + size / 2, size / 2, 0, 2 * Math.PI);
      }
    }

    // One small picture per look, drawn once: ring, shadow and fill.
    function sprite(entry) {
      var key = fillColour(entry) + (entry.current ? "s" : "c") + (entry.selected ? "1" : "0");
      if (sprites[key]) {
        return sprites[key];
      }
      var ratio = window.devicePixelRatio || 1;
      var size = iconSize(entry);
      var margin = 3;
      var full = size + 2 * margin;
      var image = document.createElement("canvas");
      image.width = Math.ceil(full * ratio);
      image.height = Math.ceil(full * ratio);
      var ctx = image.getContext("2d");
      ctx.scale(ratio, ratio);
      ctx.shadowColor = "#000";
      ctx.shadowBlur = 2;
      ctx.fillStyle = entry.selected ? "#ffd800" : "#fff";
      shapePath(ctx, margin, margin, size, entry.current);
      ctx.fill();
      ctx.shadowColor = "transparent";
      ctx.fillStyle = fillColour(entry);
      shapePath(ctx, margin + 2, margin + 2, size - 4, entry.current);
      ctx.fill();
      sprites[key] = { image: image, full: full };
      return sprites[key];
    }

    // The marker's place in layer pixels; the projection is kept per zoom level.
    function layerPoint(entry) {
      var z = map.getZoom();
      if (!entry.projected || entry.projectedZoom !== z) {
        entry.projected = map.project(entry.latlng, z);
        entry.projectedZoom = z;
      }
      return entry.projected.subtract(map.getPixelOrigin());
    }

    // Leaflet stacks markers by their height on screen, the selected ones above all.
    function stackOrder(point, entry) {
      return Math.round(point.y) + (entry.selected ? 1000 : 0);
    }

    function draw() {
      frame = 0;
      if (!canvas || map._animatingZoom) {
        return;
      }
      lastDraw = Date.now();
      var size = map.getSize();
      var pad = size.multiplyBy(padding).round();
      var origin = map.containerPointToLayerPoint([0, 0]).subtract(pad).round();
      var width = size.x + 2 * pad.x;
      var height = size.y + 2 * pad.y;
      var ratio = window.devicePixelRatio || 1;
      if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
        canvas.width = Math.round(width * ratio);
        canvas.height = Math.round(height * ratio);
        canvas.style.width = width + "px";
        canvas.style.height = height + "px";
      }
      L.DomUtil.setPosition(canvas, origin);
      center = map.getCenter();
      zoom = map.getZoom();
      context.setTransform(ratio, 0, 0, ratio, 0, 0);
      context.clearRect(0, 0, width, height);
      var list = [];
      Object.keys(markers).forEach(function (id) {
        var entry = markers[id];
        if (!entry.visible) {
          return;
        }
        var p = layerPoint(entry).subtract(origin);
        if (p.x < -20 || p.y < -20 || p.x > width + 20 || p.y > height + 20) {
          return;
        }
        list.push({ entry: entry, x: p.x, y: p.y, z: stackOrder(p, entry) });
      });
      list.sort(function (a, b) { return a.z - b.z; });
      list.forEach(function (item) {
        var look = sprite(item.entry);
        context.drawImage(look.image, Math.round(item.x - look.full / 2),
                          Math.round(item.y - look.full / 2), look.full, look.full);
      });
    }

    // One draw for a burst of changes, and a few a second at most while markers stream in
    // (an add of thousands of pictures arrives in many small bursts, and each draw goes
    // over every marker). A timer rather than an animation frame: a view that starts
    // hidden may never be given frames for what was asked meanwhile.
    function changed() {
      if (canvas && !frame) {
        var wait = Math.max(15, lastDraw + drawInterval - Date.now());
        frame = window.setTimeout(draw, wait);
      }
    }

    // A marker under the mouse follows it at once.
    function changedByHand() {
      if (frame) {
        window.clearTimeout(frame);
      }
      frame = window.setTimeout(draw, 15);
    }

    function redrawNow() {
      if (frame) {
        window.clearTimeout(frame);
      }
      draw();
    }

    // Zoom animation: the drawn canvas is scaled along, as Leaflet's own renderers do.
    function animateZoom(e) {
      if (!canvas || !center) {
        return;
      }
      var scale = map.getZoomScale(e.zoom, zoom);
      var position = L.DomUtil.getPosition(canvas);
      var viewHalf = map.getSize().multiplyBy(0.5 + padding);
      var offset = map.project(e.center, e.zoom).subtract(map.project(center, e.zoom));
      var topLeft = viewHalf.multiplyBy(-scale).add(position).add(viewHalf).subtract(offset);
      L.DomUtil.setTransform(canvas, topLeft, scale);
    }

    // The id of the topmost marker under a point of the map's container, or null.
    function hit(containerPoint) {
      if (map._animatingZoom) {
        return null;
      }
      var at = map.containerPointToLayerPoint(containerPoint);
      var best = null;
      var bestOrder = -Infinity;
      Object.keys(markers).forEach(function (id) {
        var entry = markers[id];
        if (!entry.visible) {
          return;
        }
        var p = layerPoint(entry);
        var half = iconSize(entry) / 2;
        var dx = at.x - p.x;
        var dy = at.y - p.y;
        var inside = entry.current ? Math.abs(dx) <= half && Math.abs(dy) <= half
                                   : dx * dx + dy * dy <= half * half;
        var order = stackOrder(p, entry);
        if (inside && order >= bestOrder) {
          best = id;
          bestOrder = order;
        }
      });
      return best;
    }

    // Only what lies on the map itself: not the zoom buttons, not an open popup.
    function onMap(e) {
      var target = e.target;
      return target && target.closest && !target.closest(".leaflet-control-container") &&
        !target.closest(".leaflet-popup-pane");
    }

    function stop(e) {
      e.preventDefault();
      e.stopPropagation();
      e.stopImmediatePropagation();
    }

    function onDown(e) {
      swallowClick = false;
      if (e.button !== 0 || !onMap(e)) {
        return;
      }
      var point = map.mouseEventToContainerPoint(e);
      var id = hit(point);
      if (id === null) {
        return;
      }
      stop(e);
      swallowClick = true;
      var entry = markers[id];
      drag = { id: id, entry: entry, start: point, moved: false,
               offset: map.latLngToContainerPoint(entry.latlng).subtract(point) };
      document.addEventListener("mousemove", onDragMove, true);
      document.addEventListener("mouseup", onUp, true);
    }

    // The map starts its own drag on the pointer event that comes before the press: a
    // press on a marker must not reach it.
    function onPointerDown(e) {
      if (e.button === 0 && onMap(e) && hit(map.mouseEventToContainerPoint(e)) !== null) {
        e.stopPropagation();
        e.stopImmediatePropagation();
      }
    }

    function onDragMove(e) {
      if (!drag || drag.entry.current) {
        return;
      }
      var point = map.mouseEventToContainerPoint(e);
      if (!drag.moved && point.distanceTo(drag.start) < 3) {
        return;
      }
      stop(e);
      drag.moved = true;
      map.getContainer().classList.add("cartela-marker-dragging");
      drag.entry.latlng = map.containerPointToLatLng(point.add(drag.offset));
      drag.entry.projected = null;
      changedByHand();
    }

    function onUp(e) {
      document.removeEventListener("mousemove", onDragMove, true);
      document.removeEventListener("mouseup", onUp, true);
      map.getContainer().classList.remove("cartela-marker-dragging");
      var done = drag;
      drag = null;
      if (!done) {
        return;
      }
      stop(e);
      if (done.moved && markers[done.id] === done.entry) {
        var p = done.entry.latlng;
        notify("moveendmarkernotify", done.id, p.lat * 60, p.lng * 60);
      } else if (!done.moved) {
        notify("selectmarkernotify", done.id);
      }
    }

    function onClick(e) {
      if (swallowClick) {
        swallowClick = false;
        stop(e);
      }
    }

    function onDoubleClick(e) {
      if (onMap(e) && hit(map.mouseEventToContainerPoint(e)) !== null) {
        stop(e);
      }
    }

    function onContextMenu(e) {
      if (!onMap(e)) {
        return;
      }
      var id = hit(map.mouseEventToContainerPoint(e));
      if (id === null) {
        return;
      }
      stop(e);
      L.popup().setLatLng(map.mouseEventToLatLng(e)).setContent(commandPopup(id)).openOn(map);
    }

    function onHover(e) {
      if (drag) {
        return;
      }
      var over = onMap(e) && hit(map.mouseEventToContainerPoint(e)) !== null;
      map.getContainer().classList.toggle("cartela-marker-hover", over);
    }

    function attach() {
      canvas = L.DomUtil.create("canvas", "cartela-markers leaflet-zoom-animated");
      map.getPane("markerPane").appendChild(canvas);
      context = canvas.getContext("2d");
      map.on("viewreset zoomend moveend resize", redrawNow);
      map.on("zoomanim", animateZoom);
      // Ahead of the map's own handlers, so that a press on a marker never pans the map.
      var container = map.getContainer();
      container.addEventListener("pointerdown", onPointerDown, true);
      container.addEventListener("mousedown", onDown, true);
      container.addEventListener("click", onClick, true);
      container.addEventListener("dblclick", onDoubleClick, true);
      container.addEventListener("contextmenu", onContextMenu, true);
      container.addEventListener("mousemove", onHover, false);
      redrawNow();
    }

    return { attach: attach, changed: changed, hit: hit };
  })();

  function trackStyle(entry) {
    return entry.selected ? { color: "#ff6a00", weight: 5, opacity: 0.95 }
                          : { color: "#3050c8", weight: 3, opacity: 0.8 };
  }

  function commandPopup(id) {
    var link = document.createElement("div");
    link.className = "cartela-command";
    link.textContent = texts.ReturnFormerPosition;
    link.addEventListener("click", function () {
      map.closePopup();
      notify("sendmarkercommandnotify", id);
    });
    return link;
  }

  function removeMarker(id) {
    if (markers[id]) {
      delete markers[id];
      markerLayer.changed();
    }
  }

  function removeTrack(id) {
    var entry = tracks[id];
    if (entry) {
      entry.line.remove();
      delete tracks[id];
    }
  }

  function hasSize() {
    var size = map.getSize();
    return size.x > 0 && size.y > 0;
  }

  // area: [south, west, north, east]; one point is shown close up.
  function showArea(area) {
    var s = area[0], w = area[1], n = area[2], e = area[3];
    if (s === n && w === e) {
      map.setView([s, w], Math.max(map.getZoom(), 14), { animate: false });
    } else {
      map.fitBounds([[s, w], [n, e]], { animate: false, padding: [20, 20] });
    }
    reportScope();
  }

  function resized() {
    map.invalidateSize({ animate: false });
    if (pendingArea && hasSize()) {
      var area = pendingArea;
      pendingArea = null;
      showArea(area);
    }
  }

  // Asks again for every tile that failed and is still on the map; one that fails again
  // is kept for the next retry.
  function retryFailedTiles() {
    retryRound++;
    var failed = failedTiles;
    failedTiles = [];
    failed.forEach(function (entry) {
      if (entry.tile.parentNode) {
        requestTileAgain(entry.tile, entry.url);
      }
    });
  }

  function requestTileAgain(tile, url) {
    tileRounds.set(tile, retryRound);
    // Set again to the same address, the browser would keep the failed answer.
    tile.removeAttribute("src");
    tile.src = url;
  }

  // The keyboard reaches Leaflet's own handling (arrows pan, + and - zoom) only while the
  // map's container has the focus; a page that gets the focus with none of its elements
  // focused (a press on a marker, which is kept from the map) gives it to the map.
  function focusMapWithThePage() {
    var active = document.activeElement;
    if (map && (!active || active === document.body || active === document.documentElement)) {
      map.getContainer().focus({ preventScroll: true });
    }
  }

  // ---- Program -> page. Unknown ids are ignored: the program may hide or remove
  // what it never placed.

  var pageFunctions = {
    OnCreateLogTrack: function (id, name, unused1, unused2, startLat, startLng, endLat,
                                endLng, points, levels) {
      removeTrack(id);
      var latlngs = decodePolyline(points || "");
      if (latlngs.length === 0) {
        latlngs = [[num(startLat), num(startLng)], [num(endLat), num(endLng)]];
      }
      var entry = { name: name, visible: true, selected: false, points: latlngs.length };
      entry.line = L.polyline(latlngs, trackStyle(entry)).addTo(map);
      entry.line.on("click", function (e) {
        L.DomEvent.stopPropagation(e);
        notify("selectlogtracknotify", id);
      });
      tracks[id] = entry;
    },
    OnCreateMarker: function (id, lat, lng, status, current) {
      markers[id] = { latlng: L.latLng(num(lat), num(lng)), status: status,
                      current: flag(current), visible: true, selected: false };
      markerLayer.changed();
    },
    OnAdjustMapViewScope: function (south, west, north, east) {
      var area = [num(south), num(west), num(north), num(east)];
      if (!area.every(isFinite)) {
        throw new Error("not an area: " + [south, west, north, east].join(" "));
      }
      // A view that is hidden has no size, and an area fitted into no size ends at the
      // closest zoom: the area waits until the view is shown.
      if (!hasSize()) {
        pendingArea = area;
        return;
      }
      pendingArea = null;
      showArea(area);
    },
    OnMoveMarker: function (id, lat, lng) {
      var entry = markers[id];
      if (entry) {
        entry.latlng = L.latLng(num(lat), num(lng));
        entry.projected = null;
        markerLayer.changed();
      }
    },
    OnSelectMarker: function (id, select, scroll) {
      // The program selects one picture at a time: a marker selected now takes the ring
      // from any other, whatever became of that one's own deselection on the way.
      if (flag(select)) {
        Object.keys(markers).forEach(function (other) {
          if (other !== id && markers[other].selected) {
            markers[other].selected = false;
            markerLayer.changed();
          }
        });
      }
      var entry = markers[id];
      if (!entry) {
        return;
      }
      entry.selected = flag(select);
      markerLayer.changed();
      if (flag(scroll)) {
        map.panTo(entry.latlng, { animate: false });
      }
    },
    OnSelectLogTrack: function (id, select, scroll) {
      var entry = tracks[id];
      if (!entry) {
        return;
      }
      entry.selected = flag(select);
      entry.line.setStyle(trackStyle(entry));
      if (entry.selected) {
        entry.line.bringToFront();
      }
      if (flag(scroll) && entry.points > 0) {
        map.fitBounds(entry.line.getBounds(), { animate: false, padding: [20, 20] });
      }
    },
    OnChangeMarkerStatus: function (id, status) {
      var entry = markers[id];
      if (entry) {
        entry.status = status;
        markerLayer.changed();
      }
    },
    OnShowMarker: function (id, show) {
      var entry = markers[id];
      if (!entry) {
        return;
      }
      entry.visible = flag(show);
      markerLayer.changed();
    },
    OnResizeMapView: function (width, height) {
      resized();
    },
    OnShowLogTrack: function (id, show) {
      var entry = tracks[id];
      if (!entry) {
        return;
      }
      entry.visible = flag(show);
      if (entry.visible) {
        entry.line.addTo(map);
      } else {
        entry.line.remove();
      }
    },
    OnDeleteMarker: function (id) {
      removeMarker(id);
    },
    OnShowInfomation: function (text) {
      var box = document.getElementById("message");
      box.textContent = text;
      box.hidden = false;
    },
    OnSetLanguage: function (text) {
      try {
        var given = JSON.parse(text);
        if (given && typeof given.ReturnFormerPosition === "string") {
          texts.ReturnFormerPosition = given.ReturnFormerPosition;
        }
      } catch (e) {
        // Keep the built-in texts.
      }
    },
    OnMapViewZoom: function (zoom) {
      map.setZoom(parseInt(zoom, 10), { animate: false });
    },
    OnDeleteLogTrack: function (id) {
      removeTrack(id);
    },
    OnSaveMapViewScope: function () {
      savedBounds = map.getBounds();
    },
    OnHideInfomation: function () {
      document.getElementById("message").hidden = true;
    },
    OnRetryTiles: function () {
      retryFailedTiles();
    },
    // The program's window around the page has the keyboard focus (Tab reached the map)
    // or lost it: the map shows it as it does when it has the focus itself.
    OnKeyboardFocus: function (has) {
      map.getContainer().classList.toggle("cartela-keyboard-focus", flag(has));
    },
    // A key of the map's keyboard handling that reached the program's window: the same
    // steps as Leaflet's own (80 pixels a pan, one zoom step).
    OnMapKey: function (key) {
      var pan = 80;
      var steps = { left: [-pan, 0], right: [pan, 0], up: [0, -pan], down: [0, pan] };
      if (steps[key]) {
        map.panBy(steps[key]);
      } else if (key === "in") {
        map.zoomIn();
      } else if (key === "out") {
        map.zoomOut();
      }
    }
  };

  // The one entry for the program: only the page's own functions can be reached.
  window.cartelaInvoke = function (name, args) {
    if (!map || !Object.prototype.hasOwnProperty.call(pageFunctions, name)) {
      return;
    }
    try {
      pageFunctions[name].apply(null, Array.isArray(args) ? args.map(String) : []);
    } catch (e) {
      // A failing call leaves the page as it was; the program does not wait for results,
      // but the error reaches its error output.
      console.error(name + ": " + e);
    }
  };

  // What the page shows, for checks from outside.
  window.cartelaState = function () {
    var state = { markers: {}, tracks: {}, message: null, zoom: map ? map.getZoom() : null,
                  bounds: null,
                  loadedTiles: document.querySelectorAll(".leaflet-tile-loaded").length,
                  failedTiles: failedTiles.length };
    if (map) {
      var b = map.getBounds();
      state.bounds = { south: b.getSouth(), west: b.getWest(), north: b.getNorth(),
                       east: b.getEast() };
    }
    Object.keys(markers).forEach(function (id) {
      var m = markers[id];
      var p = m.latlng;
      state.markers[id] = { lat: p.lat, lng: p.lng, status: m.status, current: m.current,
                            visible: m.visible, selected: m.selected };
    });
    Object.keys(tracks).forEach(function (id) {
      var t = tracks[id];
      state.tracks[id] = { name: t.name, points: t.points, visible: t.visible,
                           selected: t.selected };
    });
    var box = document.getElementById("message");
    if (!box.hidden) {
      state.message = box.textContent;
    }
    return JSON.stringify(state);
  };

  // Where a shown marker is drawn, in the window's coordinates (what a mouse event
  // carries), as JSON; "null" for an unknown or hidden one.
  window.cartelaMarkerPoint = function (id) {
    var entry = markers[id];
    if (!map || !entry || !entry.visible) {
      return "null";
    }
    var p = map.latLngToContainerPoint(entry.latlng);
    var box = map.getContainer().getBoundingClientRect();
    return JSON.stringify({ x: box.left + p.x, y: box.top + p.y });
  };

  // ---- Connection test: one tile of the server, every 2 s, at most three times.

  function tileProbeUrl() {
    return String(config.tileUrl || "").replace("{s}", "a").replace("{z}", "0")
      .replace("{x}", "0").replace("{y}", "0").replace("{r}", "");
  }

  function testConnection() {
    var attempts = 0;
    var url = tileProbeUrl();
    function attempt() {
      attempts++;
      if (!url) {
        finish(false);
        return;
      }
      var probe = new Image();
      probe.onload = function () { finish(true); };
      probe.onerror = function () { finish(false); };
      probe.src = url + (url.indexOf("?") < 0 ? "?" : "&") + "probe=" + Date.now();
    }
    function finish(reached) {
      notify("ongooglemapconnectnotify", reached ? 0 : 1);
      if (reached) {
        retryFailedTiles();
      }
      if (!reached && attempts < 3) {
        setTimeout(attempt, 2000);
      }
    }
    attempt();
  }

  // ---- Start

  function start() {
    if (typeof L === "undefined") {
      notify("onmapviewloadcompletenotify", 1);
      return;
    }
    map = L.map("map", { worldCopyJump: true, zoomControl: true }).setView([20, 0], 2);
    if (config.tileUrl) {
      var tileLayer = L.tileLayer(config.tileUrl, { maxZoom: config.maxZoom || 19,
                                                    attribution: config.attribution || "" });
      tileLayer.on("tileloadstart", function (e) {
        tileRounds.set(e.tile, retryRound);
      });
      tileLayer.on("tileerror", function (e) {
        var url = e.tile.getAttribute("src");
        if (e.tile.parentNode && tileRounds.get(e.tile) < retryRound) {
          requestTileAgain(e.tile, url);
          return;
        }
        failedTiles.push({ tile: e.tile, url: url });
      });
      // A tile the map let go of (panned or zoomed away) is not asked for again.
      tileLayer.on("tileunload", function (e) {
        failedTiles = failedTiles.filter(function (entry) { return entry.tile !== e.tile; });
      });
      tileLayer.addTo(map);
    }
    markerLayer.attach();
    map.on("moveend", reportScope);
    map.on("zoomend", function () {
      notify("onzoommapviewnotify", map.getZoom());
    });
    map.on("click", function () {
      map.closePopup();
    });
    // The view loads while hidden and may be resized without a call: refit whenever
    // the window's size changes.
    window.addEventListener("resize", resized);
    // Shown again (the program put the map in front, or its window came back): what
    // failed while it was away may come now.
    document.addEventListener("visibilitychange", function () {
      if (!document.hidden) {
        retryFailedTiles();
      }
    });
    window.addEventListener("focus", focusMapWithThePage);
    if (window.ResizeObserver) {
      new ResizeObserver(resized).observe(document.getElementById("map"));
    }
    notify("onmapviewloadcompletenotify", 0);
    testConnection();
  }

  start();
})();
