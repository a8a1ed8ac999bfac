// The customer page's script: the counting total, the PDF, the accept and decline dialogs and the
// 3D viewer. No framework; every text comes from the page's data attributes, every face of the 3D
// view from the scene the server embedded (the script only projects and paints).
(function () {
  "use strict";
  const body = document.body;
  if (!body || !body.classList.contains("offer")) return;
  const data = body.dataset;
  const $ = (id) => document.getElementById(id);

  // Money as the page writes it: "1.234,50 €" with a true minus.
  function euro(value) {
    const cents = Math.round(Math.abs(value) * 100);
    let whole = String(Math.floor(cents / 100));
    whole = whole.replace(/\B(?=(\d{3})+(?!\d))/g, ".");
    const sign = value < 0 && cents > 0 ? "\u2212" : "";
    return sign + whole + "," + String(cents % 100).padStart(2, "0") + " \u20ac";
  }

  const reducedMotion = window.matchMedia("(prefers-reduced-motion: reduce)").matches;

  // Toasts, one after another.
  function toast(text, error) {
    const box = document.createElement("div");
    box.className = "toast" + (error ? " error" : "");
    box.textContent = text;
    $("toasts").appendChild(box);
    setTimeout(() => box.remove(), 4000);
  }

  let busy = false;
  function setBusy(on) {
    busy = on;
    $("busy").hidden = !on;
    for (const id of ["pdfButton", "acceptButton", "declineButton"]) {
      const button = $(id);
      if (button) button.classList.toggle("disabled", on);
    }
  }

  // The total counts up from 0 in 700 ms.
  for (const node of document.querySelectorAll(".counting")) {
    const target = Number(node.dataset.value || 0);
    if (reducedMotion) continue;
    const start = performance.now();
    const step = (now) => {
      const t = Math.min(1, (now - start) / 700);
      const eased = 1 - Math.pow(1 - t, 3);
      node.textContent = euro(target * eased);
      if (t < 1) requestAnimationFrame(step);
    };
    node.textContent = euro(0);
    requestAnimationFrame(step);
  }

  // After an acceptance the page reloads with #accepted: the badge grows and the toast shows, once.
  if (location.hash === "#accepted") {
    const banner = $("acceptedBanner");
    if (banner) banner.classList.add("just");
    toast(data.accepted);
    history.replaceState(null, "", location.pathname + location.search);
  }

  // After a decision refused because the offer changed while it was open, the page reloads with
  // #changed: it shows the offer as it stands, and says so until the customer leaves it.
  if (location.hash === "#changed") {
    const changed = $("changedNotice");
    if (changed) changed.hidden = false;
    history.replaceState(null, "", location.pathname + location.search);
  }
  function reloadChanged() {
    location.replace(location.pathname + location.search + "#changed");
    location.reload();
  }

  // The language menu closes on a tap elsewhere.
  document.addEventListener("click", (event) => {
    const menu = $("langMenu");
    if (menu && menu.open && !menu.contains(event.target)) menu.open = false;
  });

  // PDF: fetched with the busy bar, saved under its name; a failure leaves the page as it was.
  const pdfButton = $("pdfButton");
  if (pdfButton) {
    pdfButton.addEventListener("click", async (event) => {
      event.preventDefault();
      if (busy) return;
      setBusy(true);
      try {
        const response = await fetch(pdfButton.getAttribute("href"), { credentials: "omit" });
        if (!response.ok) throw new Error("status " + response.status);
        const blob = await response.blob();
        const link = document.createElement("a");
        link.href = URL.createObjectURL(blob);
        link.download = data.pdfName;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      } catch (error) {
        toast(data.somethingWrong, true);
      } finally {
        setBusy(false);
      }
    });
  }

  async function post(path, payload) {
    const response = await fetch(path, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(payload),
      credentials: "omit",
    });
    let reply = null;
    try {
      reply = await response.json();
    } catch (error) {
      reply = null;
    }
    return { status: response.status, reply };
  }

  // The signature: strokes in the pad's 480 × 200 units, drawn as the app's pad draws them.
  const pad = $("signaturePad");
  const strokes = [];
  const INK = "#17181A", PEN = 2.4, DOT = 1.2, MARGIN = 8, SCALE = 2;
  function paintStrokes(context) {
    context.lineCap = "round";
    context.lineJoin = "round";
    context.lineWidth = PEN;
    context.strokeStyle = INK;
    context.fillStyle = INK;
    for (const stroke of strokes) {
      if (stroke.length === 1) {
        context.beginPath();
        context.arc(stroke[0][0], stroke[0][1], DOT, 0, 2 * Math.PI);
        context.fill();
        continue;
      }
      context.beginPath();
      context.moveTo(stroke[0][0], stroke[0][1]);
      for (let j = 1; j + 1 < stroke.length; ++j) {
        const mid = [(stroke[j][0] + stroke[j + 1][0]) / 2, (stroke[j][1] + stroke[j + 1][1]) / 2];
        context.quadraticCurveTo(stroke[j][0], stroke[j][1], mid[0], mid[1]);
      }
      const last = stroke[stroke.length - 1];
      context.lineTo(last[0], last[1]);
      context.stroke();
    }
  }
  function redrawPad() {
    const context = pad.getContext("2d");
    context.clearRect(0, 0, pad.width, pad.height);
    context.strokeStyle = "#E0DCD3";
    context.lineWidth = 1;
    context.beginPath();
    context.moveTo(24, 150.5);
    context.lineTo(456, 150.5);
    context.stroke();
    paintStrokes(context);
    pad.parentElement.classList.toggle("signed", strokes.length > 0);
  }
  // The strokes' bounds with a margin, at twice the size, on a clear ground: the app's PNG.
  function signaturePng() {
    if (!strokes.length) return null;
    let left = Infinity, right = -Infinity, top = Infinity, bottom = -Infinity;
    for (const stroke of strokes)
      for (const [x, y] of stroke) {
        left = Math.min(left, x); right = Math.max(right, x);
        top = Math.min(top, y); bottom = Math.max(bottom, y);
      }
    left -= MARGIN; top -= MARGIN; right += MARGIN; bottom += MARGIN;
    const side = (units) => Math.min(2000, Math.max(2, Math.round(SCALE * units)));
    const canvas = document.createElement("canvas");
    canvas.width = side(right - left);
    canvas.height = side(bottom - top);
    const context = canvas.getContext("2d");
    context.scale(SCALE, SCALE);
    context.translate(-left, -top);
    paintStrokes(context);
    return canvas.toDataURL("image/png").split(",")[1];
  }
  if (pad) {
    redrawPad();
    let drawing = null;
    const point = (event) => {
      const box = pad.getBoundingClientRect();
      return [((event.clientX - box.left) * 480) / box.width, ((event.clientY - box.top) * 200) / box.height];
    };
    pad.addEventListener("pointerdown", (event) => {
      pad.setPointerCapture(event.pointerId);
      drawing = [point(event)];
      strokes.push(drawing);
      redrawPad();
    });
    pad.addEventListener("pointermove", (event) => {
      if (!drawing) return;
      drawing.push(point(event));
      redrawPad();
    });
    const end = () => { drawing = null; };
    pad.addEventListener("pointerup", end);
    pad.addEventListener("pointercancel", end);
    $("clearSignature").addEventListener("click", () => {
      strokes.length = 0;
      redrawPad();
    });
  }

  // Acceptance.
  const acceptDialog = $("acceptDialog");
  if (acceptDialog) {
    const error = $("acceptError");
    const submit = $("acceptSubmit");
    const showError = (text) => {
      error.textContent = text;
      error.hidden = !text;
    };
    // A tap outside does not close it; Escape does nothing while it sends.
    acceptDialog.addEventListener("cancel", (event) => {
      if (submit.classList.contains("is-busy")) event.preventDefault();
    });
    $("acceptButton").addEventListener("click", () => {
      if (busy) return;
      showError("");
      acceptDialog.showModal();
    });
    $("acceptCancel").addEventListener("click", () => acceptDialog.close());
    submit.addEventListener("click", async () => {
      const name = $("nameInput").value.trim();
      if (!name) return showError(data.enterName);
      if (!strokes.length) return showError(data.signInBox);
      submit.classList.add("is-busy");
      $("acceptCancel").disabled = true;
      showError("");
      try {
        const { status, reply } = await post("/portal/v1/accept", {
          token: data.token, name: name, signature: signaturePng(), version: data.version,
        });
        if (status === 200 && reply && reply.ok === true) {
          location.replace(location.pathname + location.search + "#accepted");
          location.reload();
          return;
        }
        const code = reply && typeof reply === "object" ? reply.code : null;
        if (code === "offer_changed") return reloadChanged();
        showError(code === "expired" ? data.expired : code === "not_open" ? data.notOpen
                  : code === "paused" ? data.paused : data.somethingWrong);
      } catch (failure) {
        showError(data.somethingWrong);
      }
      submit.classList.remove("is-busy");
      $("acceptCancel").disabled = false;
    });
  }

  // Refusal.
  const declineDialog = $("declineDialog");
  if (declineDialog) {
    const reason = $("reasonInput");
    const counter = $("reasonCounter");
    reason.addEventListener("input", () => { counter.textContent = reason.value.length + "/500"; });
    $("declineButton").addEventListener("click", () => {
      if (busy) return;
      declineDialog.showModal();
    });
    $("declineCancel").addEventListener("click", () => declineDialog.close());
    $("declineSubmit").addEventListener("click", async () => {
      declineDialog.close();
      setBusy(true);
      try {
        const { status, reply } = await post("/portal/v1/decline", {
          token: data.token, reason: reason.value.trim(), version: data.version,
        });
        if (status !== 200) throw new Error("status " + status);
        if (reply && reply.code === "offer_changed") return reloadChanged();
        location.reload();
        return;
      } catch (failure) {
        toast(data.somethingWrong, true);
      }
      setBusy(false);
    });
  }

  // The 3D viewer: the server's faces projected with the app's camera, culled, sorted far to near by
  // layer and depth and filled with the app's shading. Dragging turns it 0.8 rad per 100 px.
  const viewer = $("viewer");
  const canvas = $("viewerCanvas");
  const YAW_PER_PX = 0.008, PITCH_PER_PX = 0.006, MIN_PITCH = -0.5, MAX_PITCH = 0.6;
  const START_YAW = -0.55, START_PITCH = 0.16, OPEN_MS = 900;
  const DEFAULT_GLASS = "#9fc4cc";
  const view = { scene: null, yaw: START_YAW, pitch: START_PITCH, open: 0, target: 0, from: 0, started: 0 };

  function inOutCubic(t) {
    return t < 0.5 ? 4 * t * t * t : 1 - Math.pow(-2 * t + 2, 3) / 2;
  }
  function hexRgb(hex) {
    return [parseInt(hex.slice(1, 3), 16), parseInt(hex.slice(3, 5), 16), parseInt(hex.slice(5, 7), 16)];
  }
  function luminance([r, g, b]) {
    const lin = (c) => { c /= 255; return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  }
  function rgbToHsl([r, g, b]) {
    r /= 255; g /= 255; b /= 255;
    const max = Math.max(r, g, b), min = Math.min(r, g, b);
    const l = (max + min) / 2;
    if (max === min) return [0, 0, l];
    const d = max - min;
    const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
    let h = max === r ? (g - b) / d + (g < b ? 6 : 0) : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
    return [h / 6, s, l];
  }
  function hslToRgb(h, s, l) {
    if (s === 0) return [l * 255, l * 255, l * 255];
    const q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    const hue = (t) => {
      if (t < 0) t += 1;
      if (t > 1) t -= 1;
      if (t < 1 / 6) return p + (q - p) * 6 * t;
      if (t < 1 / 2) return q;
      if (t < 2 / 3) return p + (q - p) * (2 / 3 - t) * 6;
      return p;
    };
    return [hue(h + 1 / 3) * 255, hue(h) * 255, hue(h - 1 / 3) * 255];
  }
  // The corners of a face at the eased opening: between the two frames that hold it.
  function cornersAt(face, frames, open) {
    if (face.p.length === 1) return face.p[0];
    let i = 0;
    while (i + 2 < frames.length && open > frames[i + 1]) ++i;
    const span = frames[i + 1] - frames[i];
    const f = span > 0 ? Math.min(1, Math.max(0, (open - frames[i]) / span)) : 0;
    const a = face.p[i], b = face.p[i + 1];
    return a.map((value, k) => value + (b[k] - value) * f);
  }
  function paintViewer() {
    const scene = view.scene;
    if (!scene) return;
    const ratio = window.devicePixelRatio || 1;
    const width = canvas.clientWidth, height = canvas.clientHeight;
    if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
      canvas.width = Math.round(width * ratio);
      canvas.height = Math.round(height * ratio);
    }
    const context = canvas.getContext("2d");
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.fillStyle = "#F4F2ED";
    context.fillRect(0, 0, width, height);
    const [cx, cy, cz] = scene.centre;
    const distance = scene.distance;
    const scale = 0.95 * Math.min(width / (1.25 * scene.width), height / (1.2 * scene.height));
    if (!(scale > 0)) return;
    const cosYaw = Math.cos(view.yaw), sinYaw = Math.sin(view.yaw);
    const cosPitch = Math.cos(view.pitch), sinPitch = Math.sin(view.pitch);
    const toView = (x, y, z) => {
      x -= cx; y -= cy; z -= cz;
      const vx = x * cosYaw + z * sinYaw;
      const vz = -x * sinYaw + z * cosYaw;
      return [vx, y * cosPitch - vz * sinPitch, y * sinPitch + vz * cosPitch];
    };
    const project = ([x, y, z]) => {
      const q = distance / (distance - z);
      return [width / 2 + x * q * scale, height / 2 + y * q * scale];
    };
    const open = inOutCubic(view.open);
    const shown = [];
    for (const face of scene.faces) {
      const c = cornersAt(face, scene.frames, open);
      const p = [toView(c[0], c[1], c[2]), toView(c[3], c[4], c[5]), toView(c[6], c[7], c[8]), toView(c[9], c[10], c[11])];
      const e1 = [p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]];
      const e2 = [p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]];
      let n = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]];
      const length = Math.hypot(n[0], n[1], n[2]);
      n = length === 0 ? [NaN, NaN, NaN] : [n[0] / length, n[1] / length, n[2] / length];
      const mean = [0, 1, 2].map((k) => (p[0][k] + p[1][k] + p[2][k] + p[3][k]) / 4);
      const facing = n[0] * -mean[0] + n[1] * -mean[1] + n[2] * (distance - mean[2]);
      if (!face.g && facing <= 0) continue;
      shown.push({ face, corners: p.map(project), normal: n, depth: mean[2] });
    }
    shown.sort((a, b) => (a.face.l !== b.face.l ? a.face.l - b.face.l : a.depth - b.depth));
    const light = (() => { const v = [-0.35, -0.55, 0.75]; const l = Math.hypot(...v); return v.map((x) => x / l); })();
    context.lineJoin = "round";
    context.lineWidth = 0.7;
    for (const item of shown) {
      const rgb = hexRgb(item.face.c);
      let fill;
      if (item.face.g) {
        fill = `rgba(${rgb[0]},${rgb[1]},${rgb[2]},${item.face.c === DEFAULT_GLASS ? 0.28 : 0.88})`;
      } else {
        let facing = item.normal[0] * light[0] + item.normal[1] * light[1] + item.normal[2] * light[2];
        if (Number.isNaN(facing)) facing = 0;
        const shade = Math.min(1, Math.max(0.35, 0.62 + 0.38 * Math.min(1, Math.max(-1, facing))));
        const [h, s, l] = rgbToHsl(rgb);
        const shaded = hslToRgb(h, s, Math.min(1, Math.max(0, l * (0.55 + 0.45 * shade))));
        fill = `rgb(${Math.round(shaded[0])},${Math.round(shaded[1])},${Math.round(shaded[2])})`;
        item.dark = luminance(shaded) < 0.18;
      }
      context.beginPath();
      context.moveTo(item.corners[0][0], item.corners[0][1]);
      for (let k = 1; k < 4; ++k) context.lineTo(item.corners[k][0], item.corners[k][1]);
      context.closePath();
      context.fillStyle = fill;
      context.fill();
      context.strokeStyle = item.dark ? "rgba(255,255,255,0.3)" : "rgba(23,24,26,0.4)";
      context.stroke();
    }
  }
  function sashLabel() {
    $("sashLabel").textContent = view.open > 0.5 ? data.closeSashes : data.openSashes;
  }
  function animateOpen(now) {
    const t = Math.min(1, (now - view.started) / OPEN_MS);
    view.open = view.from + (view.target - view.from) * t;
    sashLabel();
    paintViewer();
    if (t < 1) requestAnimationFrame(animateOpen);
  }
  if (viewer) {
    const titles = {};
    for (const span of document.querySelectorAll("#viewerTitles span")) titles[span.dataset.index] = span.textContent;
    for (const box of document.querySelectorAll(".drawing[data-viewer]")) {
      box.addEventListener("click", () => {
        const index = box.dataset.viewer;
        const source = $("scene-" + index);
        if (!source) return;
        view.scene = JSON.parse(source.textContent);
        view.yaw = START_YAW;
        view.pitch = START_PITCH;
        view.open = view.target = 0;
        $("viewerTitle").textContent = titles[index] || "";
        $("sashButton").hidden = !view.scene.sashes;
        sashLabel();
        viewer.showModal();
        paintViewer();
      });
    }
    $("viewerClose").addEventListener("click", () => viewer.close());
    // A tap outside the dialog's box closes it.
    viewer.addEventListener("click", (event) => {
      // A tap on the backdrop lands on the dialog itself; one on its content (or a key press) never
      // does from outside its box.
      if (event.target !== viewer) return;
      const box = viewer.getBoundingClientRect();
      const inside = event.clientX >= box.left && event.clientX <= box.right && event.clientY >= box.top &&
        event.clientY <= box.bottom;
      if (!inside) viewer.close();
    });
    $("sashButton").addEventListener("click", () => {
      view.from = view.open;
      view.target = view.open > 0.5 ? 0 : 1;
      view.started = performance.now();
      if (reducedMotion) {
        view.open = view.target;
        sashLabel();
        paintViewer();
      } else {
        requestAnimationFrame(animateOpen);
      }
    });
    let dragFrom = null;
    canvas.addEventListener("pointerdown", (event) => {
      canvas.setPointerCapture(event.pointerId);
      dragFrom = [event.clientX, event.clientY];
    });
    canvas.addEventListener("pointermove", (event) => {
      if (!dragFrom) return;
      const dx = event.clientX - dragFrom[0], dy = event.clientY - dragFrom[1];
      dragFrom = [event.clientX, event.clientY];
      const turn = 2 * Math.PI;
      view.yaw = (((view.yaw + dx * YAW_PER_PX) % turn) + turn) % turn;
      view.pitch = Math.min(MAX_PITCH, Math.max(MIN_PITCH, view.pitch + dy * PITCH_PER_PX));
      paintViewer();
    });
    const stop = () => { dragFrom = null; };
    canvas.addEventListener("pointerup", stop);
    canvas.addEventListener("pointercancel", stop);
    window.addEventListener("resize", () => { if (viewer.open) paintViewer(); });
  }
})();
