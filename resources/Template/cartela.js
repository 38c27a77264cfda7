// The map page of Trailmark. It speaks to the program in two directions, both listed
// here side by side:
//  - the program calls the page functions in `pageFunctions` through cartelaInvoke, with
//    every argument a string;
//  - the page reports to the program with notify(): "http://app@name@arg.../" posted on
//    the "cartela" message channel. Names are lower case; no argument holds "@".
(function () {
  "use strict";

  var config = window.CARTELA_CONFIG || {};
  var markers = {};   // id -> { marker, status, current, visible, selected }
  var tracks = {};    // id -> { line, name, visible, selected, points }
  var texts = { ReturnFormerPosition: "Return to the former position" };
  var savedBounds = null;
  var pendingArea = null; // asked for while the view had no size
  var map = null;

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

  function markerClass(entry) {
    var names = ["cartela-marker", entry.status === "normal" ? "normal" : "out"];
    if (entry.current) {
      names.push("current");
    }
    if (entry.selected) {
      names.push("selected");
    }
    return names.join(" ");
  }

  function restyleMarker(entry) {
    var size = entry.selected ? 18 : 14;
    entry.marker.setIcon(L.divIcon({ className: "", html: "<div class='" + markerClass(entry) + "'></div>",
                                     iconSize: [size, size], iconAnchor: [size / 2, size / 2] }));
    entry.marker.setZIndexOffset(entry.selected ? 1000 : 0);
  }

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
    var entry = markers[id];
    if (entry) {
      entry.marker.remove();
      delete markers[id];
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
      removeMarker(id);
      var entry = { status: status, current: flag(current), visible: true, selected: false };
      entry.marker = L.marker([num(lat), num(lng)], { draggable: !entry.current,
                                                      keyboard: false });
      restyleMarker(entry);
      entry.marker.on("click", function () {
        notify("selectmarkernotify", id);
      });
      entry.marker.on("dragend", function () {
        var p = entry.marker.getLatLng();
        notify("moveendmarkernotify", id, p.lat * 60, p.lng * 60);
      });
      entry.marker.on("contextmenu", function (e) {
        L.popup().setLatLng(e.latlng).setContent(commandPopup(id)).openOn(map);
      });
      entry.marker.addTo(map);
      markers[id] = entry;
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
        entry.marker.setLatLng([num(lat), num(lng)]);
      }
    },
    OnSelectMarker: function (id, select, scroll) {
      var entry = markers[id];
      if (!entry) {
        return;
      }
      entry.selected = flag(select);
      restyleMarker(entry);
      if (flag(scroll)) {
        map.panTo(entry.marker.getLatLng(), { animate: false });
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
        restyleMarker(entry);
      }
    },
    OnShowMarker: function (id, show) {
      var entry = markers[id];
      if (!entry) {
        return;
      }
      entry.visible = flag(show);
      if (entry.visible) {
        entry.marker.addTo(map);
      } else {
        entry.marker.remove();
      }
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
                  bounds: null };
    if (map) {
      var b = map.getBounds();
      state.bounds = { south: b.getSouth(), west: b.getWest(), north: b.getNorth(),
                       east: b.getEast() };
    }
    Object.keys(markers).forEach(function (id) {
      var m = markers[id];
      var p = m.marker.getLatLng();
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
      L.tileLayer(config.tileUrl, { maxZoom: config.maxZoom || 19,
                                    attribution: config.attribution || "" }).addTo(map);
    }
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
    if (window.ResizeObserver) {
      new ResizeObserver(resized).observe(document.getElementById("map"));
    }
    notify("onmapviewloadcompletenotify", 0);
    testConnection();
  }

  start();
})();
