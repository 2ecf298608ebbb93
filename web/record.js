// Session recordings in the browser: with ?record in the address the game
// writes a recording of the visit, which the page keeps in IndexedDB as it
// grows and offers for download, with the one of the visit before (the
// session that went wrong, when the player reloads to send it).
(function () {
  'use strict';
  if (!new URLSearchParams(location.search).has('record')) return;
  var FILE = '/rally-session.rec';
  var DB = 'rally-recordings',
    STORE = 'files';
  var SAVE_MS = 3000;

  window.Module.arguments.push('--record', FILE);

  function openDb() {
    return new Promise(function (resolve, reject) {
      if (!window.indexedDB) {
        reject(new Error('no IndexedDB'));
        return;
      }
      var req = indexedDB.open(DB, 1);
      req.onupgradeneeded = function () {
        req.result.createObjectStore(STORE);
      };
      req.onsuccess = function () {
        resolve(req.result);
      };
      req.onerror = function () {
        reject(req.error);
      };
    });
  }
  function tx(db, mode, work) {
    return new Promise(function (resolve, reject) {
      var t = db.transaction(STORE, mode);
      var out = work(t.objectStore(STORE));
      t.oncomplete = function () {
        resolve(out && out.result);
      };
      t.onerror = t.onabort = function () {
        reject(t.error);
      };
    });
  }

  // The visit before's recording becomes the last session's; this visit's
  // is saved over the current one as it grows.
  var dbReady = openDb()
    .then(function (db) {
      return tx(db, 'readonly', function (s) {
        return s.get('current');
      }).then(function (prev) {
        if (!prev) return db;
        last = prev;
        showLast();
        return tx(db, 'readwrite', function (s) {
          s.put(prev, 'last');
        }).then(function () {
          return db;
        });
      });
    })
    .catch(function (e) {
      console.warn('rally: recordings are kept for this visit only', e);
      return null;
    });

  var last = null;
  function readFile() {
    try {
      return Module.FS.readFile(FILE);
    } catch (e) {
      return null; // not written yet
    }
  }
  var savedLength = -1,
    saving = false;
  function save() {
    var data = readFile();
    if (!data || data.length === savedLength || saving) return;
    saving = true;
    dbReady
      .then(function (db) {
        if (!db) return;
        return tx(db, 'readwrite', function (s) {
          s.put({ data: data, saved: Date.now() }, 'current');
        }).then(function () {
          savedLength = data.length;
        });
      })
      .catch(function (e) {
        console.warn('rally: recording not kept', e);
      })
      .then(function () {
        saving = false;
      });
  }
  setInterval(save, SAVE_MS);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') save();
  });
  window.addEventListener('pagehide', save);

  function stamp(ms) {
    var d = new Date(ms),
      p = function (n) {
        return String(n).padStart(2, '0');
      };
    return (
      d.getFullYear() +
      p(d.getMonth() + 1) +
      p(d.getDate()) +
      '-' +
      p(d.getHours()) +
      p(d.getMinutes()) +
      p(d.getSeconds())
    );
  }
  function download(data, when) {
    var url = URL.createObjectURL(new Blob([data], { type: 'text/plain' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = 'rally-session-' + stamp(when) + '.rec';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () {
      URL.revokeObjectURL(url);
    }, 10000);
  }

  var started = Date.now();
  var bar = document.createElement('div');
  bar.id = 'recording';
  bar.setAttribute(
    'style',
    'position:fixed;top:6px;left:6px;z-index:5;display:flex;gap:6px;' +
      'align-items:center;font:13px sans-serif;color:#fff;background:rgba(0,0,0,0.55);' +
      'padding:4px 8px;border-radius:6px;user-select:none',
  );
  bar.innerHTML = '<span style="color:#f44">&#9679;</span><span>Recording</span>';
  function button(id, label, onClick) {
    var b = document.createElement('button');
    b.id = id;
    b.textContent = label;
    b.setAttribute('style', 'font:inherit;padding:2px 8px');
    b.addEventListener('click', function (e) {
      e.stopPropagation();
      onClick();
    });
    bar.appendChild(b);
    return b;
  }
  button('save-session', 'Save this session', function () {
    var data = readFile();
    if (data) download(data, started);
  });
  function showLast() {
    if (!last || document.getElementById('save-last')) return;
    button('save-last', 'Save the last session', function () {
      download(last.data, last.saved);
    });
  }
  document.body.appendChild(bar);
  if (last) showLast();
})();
