// Where the map tiles come from. The map page works without them (markers and tracks
// are drawn all the same); the connection test asks for one tile of this server.
window.CARTELA_CONFIG = {
  tileUrl: "https://tile.openstreetmap.org/{z}/{x}/{y}.png",
  attribution: "&copy; OpenStreetMap contributors",
  maxZoom: 19
};
