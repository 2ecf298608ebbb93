// Online play: the link between two pages. One page hosts a room on the
// signalling service and gets a short code and a link to send, which carries
// the room's secret beside the code (?join=CODE&key=SECRET); the other joins
// with either (a typed code is rationed by the service, the link is not).
// The two then talk over a WebRTC data channel, unordered and never
// retransmitted (a packet late is a packet lost: the game's packets repeat
// what the other side has not acknowledged).
//
// The game reaches it as `rallyNet` (also Module.rallyNet), e.g. from EM_JS:
//   host()          make a room; code() and link() fill in when it is made
//   join(code)      join a room (letters in any case; spaces, dashes ignored)
//   linkCode()      the code of the ?join= link the page was opened with, or ''
//                   (once joined with it, '')
//   send(bytes)     one packet (Uint8Array, at most MAX_PACKET bytes) to the
//                   other page; false when not connected, too big or backed up
//   receive()       the next packet from the other page (Uint8Array) or null;
//                   poll it each frame until null
//   state()         'idle', 'connecting', 'connected', 'silent' (nothing heard
//                   for 3 s), 'closed'; stateCode() is the same as 0..4
//   rttMs()         the smoothed round trip in ms, -1 until measured
//   reason()        why it closed: '', 'left', 'lost', 'version', 'no-room',
//                   'full', 'expired', 'busy', 'rate', 'bad-code', 'signal',
//                   'failed'; message() is the text for the player
//   leave()         close the link and tell the other page
//   stats()         packets sent, received and dropped (by cause)
// What arrives is data only: size-bounded, queued as bytes, never run.
//
// Where the signalling service and the ICE (STUN/TURN) servers are comes from
// config.json beside the page, read at each host() and join():
//   {"signal": "wss://signal.example.org/",
//    "iceServers": [{"urls": "turn:turn.example.org:3478", "username": "u", "credential": "p"}]}
// Without it: ws(s)://<this page's host>:8081/ and no ICE servers, enough
// for two phones on one network. The signalling service may add TURN servers
// with passwords of its own at pairing.
(function () {
  'use strict';
  var MAX_PACKET = 1024; // game bytes in one packet
  var QUEUE = 256; // packets held for the game's next poll
  var BACKLOG = 64 * 1024; // bytes the channel may hold unsent before send() refuses
  var PING_MS = 500;
  var SILENT_MS = 3000;
  var LOST_MS = 15000;
  var CONNECT_MS = 20000; // from pairing to an open channel
  var DEFAULT_SIGNAL_PORT = 8081;
  var CODE = /^[ACDEFHJKMNPRTWXY]{6}$/;
  var SECRET = /^[A-Za-z0-9_-]{22}$/;
  var STATES = ['idle', 'connecting', 'connected', 'silent', 'closed'];
  var KIND = { data: 1, ping: 2, pong: 3, bye: 4 };
  var MESSAGES = {
    left: 'The other player left.',
    lost: 'Connection lost.',
    version: 'The other player runs another version.',
    'no-room': 'There is no room with that code.',
    full: 'That room already has two players.',
    expired: 'The room has closed.',
    busy: 'The game server is busy. Try again in a moment.',
    rate: 'Too many tries. Wait a minute and try again.',
    'bad-code': 'That is not a room code.',
    signal: 'Cannot reach the game server.',
    failed: 'Could not connect to the other player.',
    bad: 'The game server refused the page.',
  };
  var build = typeof self.RALLY_BUILD === 'string' ? self.RALLY_BUILD : 'dev';

  function normalize(code) {
    return String(code == null ? '' : code)
      .toUpperCase()
      .replace(/[\s-]/g, '')
      .slice(0, 16);
  }
  var fromLink = (function () {
    var c = normalize(new URLSearchParams(location.search).get('join'));
    return CODE.test(c) ? c : '';
  })();
  var fromLinkSecret = (function () {
    var k = new URLSearchParams(location.search).get('key');
    return fromLink && k && SECRET.test(k) ? k : '';
  })();

  function defaultSignal() {
    var h = location.hostname || '127.0.0.1';
    if (h.indexOf(':') >= 0) h = '[' + h + ']';
    return (
      (location.protocol === 'https:' ? 'wss://' : 'ws://') + h + ':' + DEFAULT_SIGNAL_PORT + '/'
    );
  }
  // Only what the page understands passes: ws(s) and stun/turn(s) addresses.
  function cleanIce(list) {
    var out = [];
    if (Array.isArray(list)) {
      list.slice(0, 8).forEach(function (s) {
        if (!s || typeof s !== 'object') return;
        var urls = (Array.isArray(s.urls) ? s.urls : [s.urls])
          .filter(function (u) {
            return (
              typeof u === 'string' && u.length < 512 && /^(stun|stuns|turn|turns):[^\s]+$/.test(u)
            );
          })
          .slice(0, 4);
        if (!urls.length) return;
        var e = { urls: urls };
        if (typeof s.username === 'string' && s.username.length < 512) e.username = s.username;
        if (typeof s.credential === 'string' && s.credential.length < 512)
          e.credential = s.credential;
        out.push(e);
      });
    }
    return out;
  }
  function cleanConfig(c) {
    var out = { signal: defaultSignal(), iceServers: [] };
    if (!c || typeof c !== 'object') return out;
    if (typeof c.signal === 'string' && c.signal.length < 512 && /^wss?:\/\/[^\s]+$/.test(c.signal))
      out.signal = c.signal;
    out.iceServers = cleanIce(c.iceServers);
    return out;
  }
  function loadConfig() {
    return fetch('config.json', { cache: 'no-store' })
      .then(function (res) {
        if (!res.ok) return null;
        return res.text().then(function (t) {
          return t.length < 16384 ? JSON.parse(t) : null;
        });
      })
      .catch(function () {
        return null;
      })
      .then(cleanConfig);
  }

  // One attempt at a link; a new host() or join() starts another.
  var link = null;
  var st = 'idle',
    why = '';
  var queue = [];
  var stats = { sent: 0, received: 0, dropped: { oversize: 0, malformed: 0, overflow: 0 } };
  var rtt = -1;

  function now() {
    return performance.now();
  }

  function close(reason) {
    var l = link;
    if (!l) return;
    link = null;
    st = 'closed';
    why = reason;
    clearInterval(l.timer);
    if (l.dc && l.dc.readyState === 'open') {
      try {
        l.dc.send(new Uint8Array([KIND.bye]));
      } catch (e) {
        /* closing anyway */
      }
    }
    if (l.ws) {
      l.ws.onmessage = l.ws.onclose = l.ws.onerror = null;
      try {
        l.ws.close(1000);
      } catch (e) {
        /* already closed */
      }
    }
    if (l.pc) {
      l.pc.onicecandidate = l.pc.onconnectionstatechange = null;
      if (l.dc) l.dc.onopen = l.dc.onclose = l.dc.onmessage = null;
      try {
        l.pc.close();
      } catch (e) {
        /* already closed */
      }
    }
  }

  function signal(l, msg) {
    if (l.ws && l.ws.readyState === WebSocket.OPEN) l.ws.send(JSON.stringify(msg));
  }

  function onPacket(l, ev) {
    var d = ev.data;
    if (!(d instanceof ArrayBuffer) || d.byteLength < 1) {
      stats.dropped.malformed++;
      return;
    }
    if (d.byteLength > MAX_PACKET + 1) {
      stats.dropped.oversize++;
      return;
    }
    var b = new Uint8Array(d);
    var kind = b[0];
    if (kind === KIND.data) {
      if (queue.length >= QUEUE) {
        stats.dropped.overflow++;
        return;
      }
      queue.push(b.slice(1));
    } else if ((kind === KIND.ping || kind === KIND.pong) && d.byteLength === 5) {
      var seq = new DataView(d).getUint32(1, true);
      if (kind === KIND.ping) {
        b[0] = KIND.pong;
        try {
          l.dc.send(b);
        } catch (e) {
          /* the next ping tries again */
        }
      } else {
        var sent = l.pings.get(seq);
        if (sent === undefined) {
          stats.dropped.malformed++;
          return;
        }
        l.pings.delete(seq);
        var sample = now() - sent;
        rtt = rtt < 0 ? sample : rtt + (sample - rtt) / 8;
      }
    } else if (kind === KIND.bye && d.byteLength === 1) {
      close('left');
      return;
    } else {
      stats.dropped.malformed++;
      return;
    }
    stats.received++;
    l.heard = now();
    if (st === 'silent') st = 'connected';
  }

  function tick(l) {
    var t = now();
    if (st === 'connecting') {
      if (l.paired && t - l.paired > CONNECT_MS) close('failed');
      return;
    }
    if (t - l.heard > LOST_MS) {
      close('lost');
      return;
    }
    st = t - l.heard > SILENT_MS ? 'silent' : 'connected';
    var seq = (l.seq = (l.seq + 1) >>> 0);
    var p = new Uint8Array(5);
    p[0] = KIND.ping;
    new DataView(p.buffer).setUint32(1, seq, true);
    l.pings.set(seq, t);
    // Only the last few pings can be answered: older ones were lost.
    if (l.pings.size > 8) l.pings.delete(l.pings.keys().next().value);
    try {
      l.dc.send(p);
    } catch (e) {
      /* counted as silence */
    }
  }

  // The ICE servers of config.json and those the signalling service hands
  // out at pairing (TURN with a password of the day).
  function startPeer(l, offer, more) {
    var pc = (l.pc = new RTCPeerConnection({
      iceServers: l.config.iceServers.concat(cleanIce(more)),
    }));
    var dc = (l.dc = pc.createDataChannel('rally', {
      negotiated: true,
      id: 0,
      ordered: false,
      maxRetransmits: 0,
    }));
    dc.binaryType = 'arraybuffer';
    l.paired = now();
    pc.onicecandidate = function (e) {
      if (!e.candidate || !e.candidate.candidate) return;
      signal(l, {
        t: 'relay',
        data: {
          kind: 'candidate',
          candidate: e.candidate.candidate,
          sdpMid: e.candidate.sdpMid,
          sdpMLineIndex: e.candidate.sdpMLineIndex,
        },
      });
    };
    pc.onconnectionstatechange = function () {
      if (pc.connectionState === 'failed') close(st === 'connecting' ? 'failed' : 'lost');
    };
    dc.onopen = function () {
      if (link !== l) return;
      st = 'connected';
      l.heard = now();
    };
    dc.onclose = function () {
      if (link === l) close(st === 'connecting' ? 'failed' : 'left');
    };
    dc.onmessage = function (ev) {
      if (link === l) onPacket(l, ev);
    };
    if (offer) {
      pc.createOffer()
        .then(function (o) {
          return pc.setLocalDescription(o).then(function () {
            signal(l, { t: 'relay', data: { kind: 'offer', sdp: o.sdp } });
          });
        })
        .catch(function () {
          if (link === l) close('failed');
        });
    }
  }

  function remoteReady(l) {
    l.described = true;
    l.candidates.splice(0).forEach(function (c) {
      l.pc.addIceCandidate(c).catch(function () {});
    });
  }

  function onRelay(l, d) {
    if (!d || typeof d !== 'object' || !l.pc) return;
    var pc = l.pc;
    if (d.kind === 'offer' && l.role === 'guest' && typeof d.sdp === 'string' && !l.described) {
      pc.setRemoteDescription({ type: 'offer', sdp: d.sdp })
        .then(function () {
          remoteReady(l);
          return pc.createAnswer();
        })
        .then(function (a) {
          return pc.setLocalDescription(a).then(function () {
            signal(l, { t: 'relay', data: { kind: 'answer', sdp: a.sdp } });
          });
        })
        .catch(function () {
          if (link === l) close('failed');
        });
    } else if (
      d.kind === 'answer' &&
      l.role === 'host' &&
      typeof d.sdp === 'string' &&
      !l.described
    ) {
      pc.setRemoteDescription({ type: 'answer', sdp: d.sdp })
        .then(function () {
          remoteReady(l);
        })
        .catch(function () {
          if (link === l) close('failed');
        });
    } else if (d.kind === 'candidate' && typeof d.candidate === 'string') {
      var c = { candidate: d.candidate, sdpMid: d.sdpMid, sdpMLineIndex: d.sdpMLineIndex };
      if (l.described) pc.addIceCandidate(c).catch(function () {});
      else if (l.candidates.length < 32) l.candidates.push(c);
    } else if (d.kind === 'bye') {
      close('left');
    }
  }

  function onSignal(l, ev) {
    if (link !== l || typeof ev.data !== 'string' || ev.data.length > 65536) return;
    var m;
    try {
      m = JSON.parse(ev.data);
    } catch (e) {
      return;
    }
    if (!m || typeof m !== 'object') return;
    if (m.t === 'room' && l.role === 'host' && typeof m.code === 'string' && CODE.test(m.code)) {
      l.code = m.code;
      l.secret = typeof m.secret === 'string' && SECRET.test(m.secret) ? m.secret : '';
    } else if ((m.t === 'guest' && l.role === 'host') || (m.t === 'joined' && l.role === 'guest')) {
      if (l.pc) return;
      if (m.build !== build) {
        close('version');
        return;
      }
      startPeer(l, l.role === 'host', m.iceServers);
    } else if (m.t === 'relay') {
      onRelay(l, m.data);
    } else if (m.t === 'left') {
      close('left');
    } else if (m.t === 'error' && st === 'connecting') {
      // Once the channel is open the match no longer needs the room.
      close(Object.prototype.hasOwnProperty.call(MESSAGES, m.reason) ? m.reason : 'bad');
    }
  }

  function open(role, code, secret) {
    close('');
    var l = (link = {
      role: role,
      code: role === 'guest' ? code : '',
      secret: '',
      ws: null,
      pc: null,
      dc: null,
      config: null,
      candidates: [],
      described: false,
      paired: 0,
      heard: 0,
      seq: 0,
      pings: new Map(),
      timer: 0,
    });
    st = 'connecting';
    why = '';
    queue = [];
    rtt = -1;
    l.timer = setInterval(function () {
      if (link === l) tick(l);
    }, PING_MS);
    loadConfig().then(function (config) {
      if (link !== l) return;
      l.config = config;
      var ws;
      try {
        ws = l.ws = new WebSocket(config.signal);
      } catch (e) {
        close('signal');
        return;
      }
      ws.onopen = function () {
        var m =
          role === 'host' ? { t: 'host', build: build } : { t: 'join', code: code, build: build };
        if (secret) m.secret = secret;
        signal(l, m);
      };
      ws.onmessage = function (ev) {
        onSignal(l, ev);
      };
      // Once the channel is open the service is only heard for 'left'.
      ws.onerror = ws.onclose = function () {
        if (link === l && st === 'connecting') close('signal');
      };
    });
  }

  var api = {
    MAX_PACKET: MAX_PACKET,
    host: function () {
      open('host', '');
    },
    join: function (code) {
      var c = normalize(code);
      if (!CODE.test(c)) {
        close('');
        st = 'closed';
        why = 'bad-code';
        return;
      }
      // The link joins once: neither the menu nor a reload joins again a
      // room that may be gone. Its secret goes only with its own code.
      var secret = c === fromLink ? fromLinkSecret : '';
      fromLink = fromLinkSecret = '';
      var q = new URLSearchParams(location.search);
      if (q.has('join') || q.has('key')) {
        q.delete('join');
        q.delete('key');
        var s = q.toString();
        history.replaceState(
          history.state,
          '',
          location.pathname + (s ? '?' + s : '') + location.hash,
        );
      }
      open('guest', c, secret);
    },
    linkCode: function () {
      return fromLink;
    },
    code: function () {
      return link ? link.code : '';
    },
    link: function () {
      if (!link || !link.code) return '';
      return (
        location.origin +
        location.pathname +
        '?join=' +
        link.code +
        (link.secret ? '&key=' + link.secret : '')
      );
    },
    send: function (bytes) {
      var l = link;
      if (!l || (st !== 'connected' && st !== 'silent') || !l.dc || l.dc.readyState !== 'open')
        return false;
      var b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
      if (b.length > MAX_PACKET || l.dc.bufferedAmount > BACKLOG) return false;
      var p = new Uint8Array(b.length + 1);
      p[0] = KIND.data;
      p.set(b, 1);
      try {
        l.dc.send(p);
      } catch (e) {
        return false;
      }
      stats.sent++;
      return true;
    },
    receive: function () {
      return queue.length ? queue.shift() : null;
    },
    state: function () {
      return st;
    },
    stateCode: function () {
      return STATES.indexOf(st);
    },
    rttMs: function () {
      return rtt < 0 ? -1 : Math.round(rtt * 10) / 10;
    },
    reason: function () {
      return why;
    },
    message: function () {
      return why ? MESSAGES[why] || '' : '';
    },
    leave: function () {
      close('');
      st = 'idle';
      why = '';
      queue = [];
    },
    build: function () {
      return build;
    },
    stats: function () {
      return JSON.parse(JSON.stringify(stats));
    },
  };
  window.addEventListener('pagehide', function () {
    api.leave();
  });
  window.rallyNet = api;
  if (window.Module) window.Module.rallyNet = api;
})();
