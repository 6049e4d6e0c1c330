#include "live/LivePages.h"

QByteArray BoardPage() {
    return QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Vorlat live board</title>
<meta name="viewport" content="width=device-width,initial-scale=1">
<style>html,body{margin:0;height:100%;background:transparent;overflow:hidden}
canvas{display:block;width:100%;height:100%;object-fit:contain}</style></head>
<body><canvas id="board" width="1" height="1"></canvas>
<script>
(function () {
  var canvas = document.getElementById('board'), context = canvas.getContext('2d');
  var asked = 0, drawn = 0;
  window.vorlatPictures = 0;
  function listen() {
    var socket = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/live');
    socket.binaryType = 'arraybuffer';
    socket.onopen = function () { socket.send('board'); };
    socket.onmessage = function (event) {
      if (typeof event.data === 'string') return;
      // The frame's size and where our picture's visible part goes, then that part.
      var head = new DataView(event.data, 0, 8), number = ++asked;
      var w = head.getUint16(0), h = head.getUint16(2), x = head.getUint16(4), y = head.getUint16(6);
      var part = new Blob([new Uint8Array(event.data, 8)], {type: 'image/png'});
      createImageBitmap(part, {premultiplyAlpha: 'none', colorSpaceConversion: 'none'}).then(function (bitmap) {
        if (number < drawn) return;
        drawn = number;
        if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
        context.clearRect(0, 0, w, h);
        context.drawImage(bitmap, x, y);
        window.vorlatPictures += 1;
      });
    };
    socket.onclose = function () { setTimeout(listen, 1000); };
  }
  listen();
})();
</script></body></html>
)");
}

QByteArray ScorePage() {
    return QByteArrayLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Vorlat scoring</title>
<meta name="viewport" content="width=device-width,initial-scale=1,user-scalable=no">
<style>
body{margin:0;font-family:sans-serif;background:#111;color:#eee;-webkit-user-select:none;user-select:none}
header{padding:8px 10px;display:flex;justify-content:space-between;gap:8px;font-size:18px}
.player{flex:1;padding:6px;border-radius:6px;background:#222}
.player.up{background:#1d4f91}
.score{font-size:34px;font-weight:bold}
#next,#message{padding:4px 10px;min-height:1.3em}
#message{color:#f88}
.rings{display:flex;gap:6px;padding:6px 10px}
.rings button{flex:1}
.grid{display:grid;grid-template-columns:repeat(5,1fr);gap:6px;padding:6px 10px}
button{font-size:22px;padding:14px 0;border:0;border-radius:6px;background:#333;color:#eee}
button.on{background:#c33}
button:disabled{opacity:.35}
#code{font-size:20px;width:7em}
footer{padding:8px 10px}
</style></head>
<body>
<header><div class="player" id="p1"><div class="name"></div><div class="score"></div></div>
<div class="player" id="p2"><div class="name"></div><div class="score"></div></div></header>
<div id="next"></div>
<div class="rings"><button data-ring="">Single</button><button data-ring="D">Double</button><button data-ring="T">Treble</button></div>
<div class="grid" id="numbers"></div>
<div class="grid"><button data-dart="SB">25</button><button data-dart="DB">Bull</button><button data-dart="0">Miss</button><button id="undo">Undo</button></div>
<div id="message"></div>
<footer>Code <input id="code" inputmode="numeric" maxlength="6" autocomplete="off"></footer>
<script>
(function () {
  var ring = '', code = document.getElementById('code');
  code.value = (location.hash || '').replace('#', '');
  var grid = document.getElementById('numbers');
  for (var n = 1; n <= 20; n++) {
    var b = document.createElement('button');
    b.textContent = n; b.setAttribute('data-number', n); grid.appendChild(b);
  }
  function paired() { return /^[0-9]{6}$/.test(code.value); }
  function enable() {
    document.querySelectorAll('[data-number],[data-dart],#undo').forEach(function (b) { b.disabled = !paired(); });
  }
  function say(text) { document.getElementById('message').textContent = text || ''; }
  function show(state) {
    if (!state || !state.names) return;
    for (var p = 0; p < 2; p++) {
      var box = document.getElementById('p' + (p + 1));
      box.querySelector('.name').textContent = state.names[p] || ('Player ' + (p + 1));
      box.querySelector('.score').textContent = state.scores && state.scores.length ? state.scores[p] : '';
      box.className = 'player' + (state.next && !state.next.over && state.next.player === p + 1 ? ' up' : '');
    }
    document.getElementById('next').textContent = !state.next ? '' : state.next.over ? 'Match over' :
      'Leg ' + state.next.leg + ', dart ' + state.next.dart;
  }
  function send(body) {
    body.code = code.value;
    fetch('/score', {method: 'POST', headers: {'Content-Type': 'application/json'}, body: JSON.stringify(body)})
      .then(function (r) { return r.json().then(function (j) { return [r.status, j]; }); })
      .then(function (answer) {
        if (answer[0] === 200) { say(''); show(answer[1].state); } else { say(answer[1].error || ('refused: ' + answer[0])); }
      })
      .catch(function () { say('no connection'); });
  }
  document.querySelectorAll('[data-ring]').forEach(function (b) {
    b.onclick = function () {
      ring = b.getAttribute('data-ring');
      document.querySelectorAll('[data-ring]').forEach(function (o) { o.className = o === b ? 'on' : ''; });
    };
  });
  grid.onclick = function (event) {
    var n = event.target.getAttribute('data-number');
    if (n) { send({dart: ring + n}); }
  };
  document.querySelectorAll('[data-dart]').forEach(function (b) {
    b.onclick = function () { send({dart: b.getAttribute('data-dart')}); };
  });
  document.getElementById('undo').onclick = function () { send({undo: true}); };
  code.oninput = enable;
  enable();
  document.querySelector('[data-ring=""]').className = 'on';
  function listen() {
    var socket = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') + location.host + '/live');
    socket.onopen = function () { socket.send('score'); };
    socket.onmessage = function (event) { if (typeof event.data === 'string') show(JSON.parse(event.data)); };
    socket.onclose = function () { setTimeout(listen, 1000); };
  }
  listen();
})();
</script></body></html>
)");
}
